// Default painting (m_bOwnerPaint false) is QLabel's, with the palette the colour query gives: the
// dialog's control colours while it sets them, else the static's own.
#include "quillon/skin/vel_SkinStatic.h"

#include <QPainter>

#include "quillon/skin/QtSkinCanvas.h"
#include "quillon/skin/SkinAccessible.h"
#include "quillon/skin/SkinWindow.h"

vel_SkinStatic::vel_SkinStatic(QWidget* parent) : QLabel(parent) {
  skin::InstallAccessibleFactory();
  m_font.setFamily(QStringLiteral("Tahoma"));
  m_font.setPixelSize(11);
  m_font.setWeight(QFont::Normal);
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
}

void vel_SkinStatic::paintEvent(QPaintEvent* e) {
  if (!m_bOwnerPaint) {
    const skin::CtlColors c = skin::QueryCtlColor(this, {m_crText, m_hBackBrush});
    const QColor text = skin::ToQColor(c.text);
    if (palette().color(QPalette::WindowText) != text ||
        palette().brush(QPalette::Window) != c.brush) {
      QPalette pal = palette();
      pal.setColor(QPalette::WindowText, text);
      pal.setBrush(QPalette::Window, c.brush);
      setPalette(pal);
    }
    {
      QPainter p(this);
      p.fillRect(rect(), c.brush);
    }
    QLabel::paintEvent(e);
    return;
  }
  QPainter p(this);
  p.fillRect(rect(), m_hBackBrush);
  p.setFont(m_font);
  skin::QtSkinCanvas canvas(p);
  const std::u16string s = text().left(skin::kMaxItemText).toStdU16String();
  canvas.Text({0, 0, width(), height()}, s, m_crText, std::nullopt, m_nFormat);
}
