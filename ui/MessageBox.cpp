#include "MessageBox.h"

#include "ApplicationTitle.h"

#include <QMessageBox>
#include <QPushButton>

namespace lexitally {
namespace {

void SetUp(QMessageBox& box, QMessageBox::Icon icon, const QString& text)
{
    box.setWindowTitle(ApplicationTitle());
    box.setIcon(icon);
    // Shown as typed: a file name or a word must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
}

}  // namespace

void MessageBox::ShowNotice(const QString& text)
{
    QMessageBox box;
    SetUp(box, QMessageBox::Information, text);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setText(QStringLiteral("&OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    Run(box);
}

MessageBox::Answer MessageBox::ShowFailure(const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QMessageBox box;
    SetUp(box, QMessageBox::Critical, lines);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setText(QStringLiteral("&OK"));
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setText(QStringLiteral("Cancel"));
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    Run(box);
    return box.clickedButton() == ok ? Answer::Ok : Answer::Cancel;
}

void MessageBox::PlayNext(Player player)
{
    players_.push_back(std::move(player));
}

void MessageBox::Run(QMessageBox& box)
{
    if (players_.empty()) {
        box.exec();
        return;
    }
    const Player player = std::move(players_.front());
    players_.pop_front();
    player(box);
}

}  // namespace lexitally
