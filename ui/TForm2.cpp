#include "TForm2.h"

#include "ProgramIcon.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <algorithm>

namespace lexitally {

TForm2* Form2 = nullptr;

namespace {

QFont arial(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);  // falls back to a proportional sans face
    font.setFixedPitch(false);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

void setTextColour(QLabel* label, QColor colour)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

// Labels hug their text: the width follows the caption, so a longer text grows
// to the right from the fixed left edge. The height is the laid-out one unless
// the font needs more, so that no descender is cut off.
void placeLabel(QLabel* label, int left, int top, int height)
{
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QSize text = label->sizeHint();
    label->setGeometry(left, top, text.width(), std::max(height, text.height()));
}

}  // namespace

TForm2::TForm2()
    : SecondaryWindow(QStringLiteral("About"), QSize(308, 226), QColor(255, 255, 204)),
      Image1(new QLabel(this)),
      Label1(new QLabel(QStringLiteral("Lexitally v2.0.4"), this)),
      Label5(new QLabel(QStringLiteral("\u00A9 2026 The Lexitally developers"), this)),
      Button1(new QPushButton(QStringLiteral("OK"), this)),
      Label4(new QLabel(QStringLiteral("https://www.example.org"), this))
{
    setObjectName(QStringLiteral("Form2"));

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(24, 24, 34, 32);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(false);
    Image1->setPixmap(ProgramIcon().pixmap(QSize(32, 32)));

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(arial(16));
    setTextColour(Label1, QColor(0, 0, 128));
    placeLabel(Label1, 72, 32, 20);

    Label5->setObjectName(QStringLiteral("Label5"));
    placeLabel(Label5, 72, 56, 14);

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(115, 144, 75, 25);
    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);

    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setFont(arial(13));
    setTextColour(Label4, Qt::black);
    placeLabel(Label4, 72, 192, 17);

    Form2 = this;
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::Button1Click()
{
    Form2->close();
}

}  // namespace lexitally
