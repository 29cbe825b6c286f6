// A floating picture is placed against the margin across and against its own paragraph down: a
// converted page reflows, so the paragraph beside which the picture stood is the one place that
// still lies beside it after the reflow.
#include "scriba/PictureXml.h"

#include "scriba/OoxmlNames.h"
#include "scriba/scriba.h"

namespace scriba {

using namespace ooxml;

void WritePictureGraphic(XmlWriter& x, const PictureRef& picture) {
  x.empty("wp:docPr")
      .attribute("id", picture.id)
      .attribute("name", "Picture " + std::to_string(picture.id));
  x.open("wp:cNvGraphicFramePr");
  x.empty("a:graphicFrameLocks").attribute("xmlns:a", kNsA).attribute("noChangeAspect", 1);
  x.close();
  x.open("a:graphic").attribute("xmlns:a", kNsA);
  x.open("a:graphicData").attribute("uri", kUriPicture);
  x.open("pic:pic").attribute("xmlns:pic", kNsPic);
  x.open("pic:nvPicPr");
  x.empty("pic:cNvPr").attribute("id", picture.id).attribute("name", picture.mediaName);
  x.empty("pic:cNvPicPr");
  x.close();
  x.open("pic:blipFill");
  x.empty("a:blip").attribute("r:embed", picture.relId);
  x.open("a:stretch");
  x.empty("a:fillRect");
  x.close();
  x.close();
  x.open("pic:spPr");
  x.open("a:xfrm");
  x.empty("a:off").attribute("x", 0).attribute("y", 0);
  x.empty("a:ext").attribute("cx", picture.cx).attribute("cy", picture.cy);
  x.close();
  x.open("a:prstGeom").attribute("prst", "rect");
  x.empty("a:avLst");
  x.close();
  x.close();
  x.close();  // pic:pic
  x.close();  // a:graphicData
  x.close();  // a:graphic
}

std::string AnchoredPictureRun(const PictureRef& picture, std::int64_t xOffset,
                               std::int64_t yOffset, std::int32_t wrap) {
  // A little white between the picture and the text flowing past it (§20.4.2.3 distL/distR).
  constexpr std::int64_t kWrapDistance = 6 * kEmuPerPoint;
  std::string out;
  XmlWriter x(out);
  x.open("w:r").open("w:drawing");
  x.open("wp:anchor")
      .attribute("distT", 0)
      .attribute("distB", 0)
      .attribute("distL", kWrapDistance)
      .attribute("distR", kWrapDistance)
      .attribute("simplePos", 0)
      .attribute("relativeHeight", picture.id)
      .attribute("behindDoc", 0)
      .attribute("locked", 0)
      .attribute("layoutInCell", 1)
      .attribute("allowOverlap", 0);
  x.empty("wp:simplePos").attribute("x", 0).attribute("y", 0);
  // §20.4.2.10 positionH, §20.4.2.11 positionV.
  x.open("wp:positionH").attribute("relativeFrom", "margin");
  x.open("wp:posOffset");
  x.textUtf8(std::to_string(xOffset));
  x.close();
  x.close();
  x.open("wp:positionV").attribute("relativeFrom", "paragraph");
  x.open("wp:posOffset");
  x.textUtf8(std::to_string(yOffset));
  x.close();
  x.close();
  x.empty("wp:extent").attribute("cx", picture.cx).attribute("cy", picture.cy);
  x.empty("wp:effectExtent")
      .attribute("l", 0)
      .attribute("t", 0)
      .attribute("r", 0)
      .attribute("b", 0);
  // §20.4.2.17 wrapSquare, §20.4.3.7 ST_WrapText.
  const char* side = wrap == kWrapLeft ? "left" : wrap == kWrapRight ? "right" : "bothSides";
  x.empty("wp:wrapSquare").attribute("wrapText", side);
  WritePictureGraphic(x, picture);
  while (x.depth() > 0) x.close();
  return out;
}

}  // namespace scriba
