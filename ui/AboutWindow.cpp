#include "AboutWindow.h"

#include "ProductTitle.h"
#include "ProgramIcon.h"

#include <QFont>
#include <QLabel>
#include <QPalette>

#include <algorithm>

#include "CommandButton.h"

namespace lexitally {

namespace {

QFont ArialBold(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);  // falls back to a proportional sans face
    font.setFixedPitch(false);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

void SetTextColour(QLabel* label, QColor colour)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

// Labels hug their text: the width follows the caption, so a longer text grows
// to the right from the fixed left edge. The height is the laid-out one unless
// the font needs more, so that no descender is cut off.
void PlaceLabel(QLabel* label, int left, int top, int height)
{
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QSize text = label->sizeHint();
    label->setGeometry(left, top, text.width(), std::max(height, text.height()));
}

}  // namespace

AboutWindow::AboutWindow()
    : SecondaryWindow(QStringLiteral("About"), QSize(308, 226), QColor(255, 255, 204)),
      icon_(new QLabel(this)),
      titleLabel_(new QLabel(QString::fromLatin1(ProductTitle), this)),
      noticeLabel_(new QLabel(QStringLiteral("\u00A9 2026 The Lexitally developers"), this)),
      okButton_(new CommandButton(QStringLiteral("OK"), this)),
      addressLabel_(new QLabel(QStringLiteral("https://www.example.org"), this))
{
    setObjectName(QStringLiteral("aboutWindow"));

    icon_->setObjectName(QStringLiteral("icon"));
    icon_->setGeometry(24, 24, 34, 32);
    icon_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    icon_->setScaledContents(false);
    icon_->setPixmap(ProgramIcon().pixmap(QSize(32, 32)));

    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(ArialBold(16));
    SetTextColour(titleLabel_, QColor(0, 0, 128));
    PlaceLabel(titleLabel_, 72, 32, 20);

    noticeLabel_->setObjectName(QStringLiteral("noticeLabel"));
    PlaceLabel(noticeLabel_, 72, 56, 14);

    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setGeometry(115, 144, 75, 25);
    okButton_->setAutoDefault(false);
    okButton_->setDefault(false);
    connect(okButton_, &QPushButton::clicked, this, &QWidget::close);

    addressLabel_->setObjectName(QStringLiteral("addressLabel"));
    addressLabel_->setFont(ArialBold(13));
    SetTextColour(addressLabel_, Qt::black);
    PlaceLabel(addressLabel_, 72, 192, 17);
}

}  // namespace lexitally
