#include "MessageBox.h"

#include "ApplicationTitle.h"
#include "MessageBoxStyle.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

namespace lexitally {
namespace {

// The text with every CR starting a new line; a CR LF pair is one line break.
QString Lines(const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

// Before any button is added, so that the buttons are laid out by `style`.
void SetUp(QMessageBox& box, MessageBoxStyle& style, QMessageBox::Icon icon, const QString& text)
{
    box.setStyle(&style);
    // The button row reads its layout from its own style, not the box's.
    if (auto* buttons = box.findChild<QDialogButtonBox*>())
        buttons->setStyle(&style);
    box.setWindowTitle(ApplicationTitle());
    box.setIcon(icon);
    // Shown as typed: a file name or a word must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(Lines(text));
    box.setWindowModality(Qt::ApplicationModal);
}

}  // namespace

void MessageBox::ShowNotice(const QString& text)
{
    MessageBoxStyle style;  // outlives the box
    QMessageBox box;
    SetUp(box, style, QMessageBox::Information, text);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setText(QStringLiteral("&OK"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    Run(box);
}

MessageBox::Answer MessageBox::ShowFailure(const QString& text)
{
    MessageBoxStyle style;  // outlives the box
    QMessageBox box;
    SetUp(box, style, QMessageBox::Critical, text);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    ok->setText(QStringLiteral("&OK"));
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    cancel->setText(QStringLiteral("Cancel"));
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    Run(box);
    return box.clickedButton() == ok ? Answer::Ok : Answer::Cancel;
}

void MessageBox::PlayNext(Player player) { players_.push_back(std::move(player)); }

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
