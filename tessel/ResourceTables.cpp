// The tables' contents. Texts are kept here once, in table order; the address rows are completed
// with their base address when the table is first used.
#include "tessel/ResourceTables.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tessel {
namespace {

// Selects which configurable address fillRow puts before a row's text; with None the text stands
// alone.
enum class Base { None, Update, Web };

struct TextSource {
  std::uint32_t id;
  Base base;
  const char16_t* text;  // the whole text, or the path after the base address
};

// Every row of the text table, in table order. Lists end each item with a line feed.
constexpr TextSource kTextSources[] = {
    {0x00000001, Base::None, u"http://www.wrenfield.com"},
    {0x00000002, Base::Update, u"/gover.html?sid=%d&src=%d"},
    {0x00000003, Base::Web, u"/gohlp.html?sid=%d"},
    {0x00000004, Base::Web, u"/gosof.html?sid=%d"},
    {0x00000006, Base::Web, u"/gosad.html?sid=%d&src=%d&pos=%d"},
    {0x00000007, Base::Web, u"/gonav.html?sid=%d&src=%d"},
    {0x00000008, Base::Web, u"/gosvc.html?sid=%d&src=%d"},
    {0x00000009, Base::Web, u"/olfaq.html?sid=%d&src=%d"},
    {0x0000000a, Base::None, u"support@wrenfield.com"},
    {0x0000000b, Base::None, u"service@wrenfield.com"},
    {0x0000000c, Base::None, u"BrennockPDF转换成WORD转换器"},
    {0x0000000d, Base::None, u"BrennockPDF转换成WORD转换器 - www.wrenfield.com"},
    {0x10000001, Base::None, u"文件名\n文件大小\n页数\n转换范围\n转换状态\n"},
    {0x10000002, Base::None, u"PDF文件 (*.pdf)|*.pdf|所有文件 (*.*)|*.*||"},
    {0x10000003, Base::None, u"分析文件%s已完成(%4.2f)\n转换文件%s已完成(%4.2f)\n已完成转换\n"},
    {0x10000004, Base::None, u"转换过程中不能执行该操作,如需执行该操作请先停止转换."},
    {0x10000005, Base::None, u"请先从列表中选定一个PDF文件再执行该操作."},
    {0x10000006, Base::None, u"列表中没有任何PDF文件, 请先添加一个或多个PDF文件后再执行该操作."},
    {0x10000007, Base::None, u"转换已完成, 您是否要打开存放转换结果的文件夹?\n转换过程被终止!\n"},
    {0x10000008, Base::None, u"您确定要终止转换吗?"},
    {0x1000000d, Base::None, u"Word文件(.docx)\n文本文件(.txt)\n图片文件(.jpg)\n"},
    {0x1000000e, Base::None, u"检查到有新版本软件,您是否要下载更新?"},
    {0x1000000f, Base::None,
     u"您是否要把这些文件转换为%s,并输出到%s?如果是请点击'是'开始转换,否则请点击'否'然后点击'设置'"
     u"按钮打开设置对话框修改转换设置."},
    {0x10000010, Base::None, u"请选择一个文件夹"},
    {0x10000011, Base::None, u"请先在列表中选中一个PDF文件然后再执行该操作"},
    {0x10000021, Base::None, u"PDF文件%s已加密, 请输入打开密码:"},
    {0x10000022, Base::None, u"密码错误, 请重新输入."},
    {0x10000023, Base::None,
     u"转换范围无效. 请输入1到%d之间的页码, 例如\"3 - 10\"或单独一页\"5\", 起始页不能大于结束页."},
    // The state column of a row whose file is still being opened.
    {0x10000024, Base::None, u"正在打开..."},
    {0x20000001, Base::None, u"帮助"},
    {0x20000002, Base::None, u"最小化"},
    {0x20000003, Base::None, u"关闭"},
    {0x20000004, Base::None, u"把PDF文件导入到转换队列"},
    {0x20000005, Base::None, u"停止转换"},
    {0x20000006, Base::None, u"清空转换队列"},
    {0x20000007, Base::None, u"开始转换"},
    {0x20000008, Base::None, u"从转换队列中移除选中的PDF文件"},
    {0x20000009, Base::None,
     u"转换效果差的,转不了的PDF可交由我们的专业人员帮您转换,同时可提供Pdf解密码,Word解密码,"
     u"Word转Pdf等服务."},
    {0x2000000b, Base::None, u"帮助"},
    {0x2000000c, Base::None, u"系统设置"},
    {0x2000000d, Base::None, u"关于我们"},
    {0x2000000e, Base::None, u"退出程序"},
    {0x2000000f, Base::None, u"更改输出目录"},
    {0x20000010, Base::None, u"打开输出目录"},
    {0x20000011, Base::None, u"确定"},
    {0x20000012, Base::None, u"取消"},
    {0x30000001, Base::None, u"关于我们"},
    {0x30000003, Base::None, u"正在转换..."},
    {0x30000004, Base::None, u"设置"},
    {0x30000021, Base::None, u"输入密码"},
    {0x30000022, Base::None, u"密码:"},
};
// Derived from the list, so a row added above also enlarges the table storage and the reported
// count.
constexpr std::uint32_t kTextCount = sizeof(kTextSources) / sizeof(kTextSources[0]);

struct TextTableImage {
  std::uint32_t count;
  TextRow rows[kTextCount];
};

// The size 15 here and the count in kBitmapTable are separate literals and must change together.
// With fewer initialisers than 15 the remaining rows would be zero, and a lookup of ID 0 would
// match one of them.
struct BitmapTableImage {
  std::uint32_t count;
  stResInfo rows[15];
};

struct TemplateTableImage {
  std::uint32_t count;
  stResInfo rows[1];
};

// The second column must be a number embedded in EmbeddedResources.cpp, used when loading from the
// component; the name serves loading from files. IDs may repeat those of the text table
// (0x10000001 is in both) because each table is searched separately.
constexpr BitmapTableImage kBitmapTable = {
    15,
    {
        {0x10000001, 422, u"mwnd.bmp"},
        {0x10000002, 424, u"sbtn_help.bmp"},
        {0x10000003, 425, u"sbtn_min.bmp"},
        {0x10000004, 426, u"sbtn_close.bmp"},
        {0x10000005, 450, u"ibtn_load.bmp"},
        {0x10000006, 451, u"ibtn_conv.bmp"},
        {0x10000007, 452, u"ibtn_del.bmp"},
        {0x10000008, 453, u"ibtn_empty.bmp"},
        {0x10000009, 454, u"ibtn_setting.bmp"},
        {0x1000000a, 455, u"ibtn_mansv.bmp"},
        {0x1000000c, 465, u"ibtn_openfolder.bmp"},
        {0x1000000d, 460, u"ndlg_w500h230.bmp"},
        {0x1000000e, 462, u"ndlg_w500h350.bmp"},
        {0x1000000f, 463, u"btn_ok.bmp"},
        {0x10000010, 464, u"btn_cancel.bmp"},
    },
};

// The only ID here is 1, whose family is 0 (1 >> 28).
constexpr TemplateTableImage kTemplateTable = {1, {{1, 1, u""}}};

// Counts UTF-16 code units, not characters, up to the terminating zero, which the text must have.
std::size_t length16(const char16_t* s) {
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// Expands one compact source row into a fixed-size TextRow. Row 0x00000003 with the default web
// base becomes 24 units of address plus 18 of path, 42 in all.
void fillRow(TextRow& row, const TextSource& source, const std::string& updateBase,
             const std::string& webBase) {
  row.id = source.id;
  std::u16string text;
  if (source.base != Base::None) {
    // Base addresses are printable ASCII (AcceptBaseAddress), so widening is exact.
    const std::string& base = source.base == Base::Update ? updateBase : webBase;
    text.assign(base.begin(), base.end());
  }
  text.append(source.text, length16(source.text));
  // Cutting at 1023 units keeps the last of the 1024 free for the terminating zero.
  if (text.size() > kTextUnits - 1) text.resize(kTextUnits - 1);
  // Clearing the whole field first supplies both the terminator and the padding, since the copy
  // below writes neither.
  std::memset(row.text, 0, sizeof(row.text));
  std::memcpy(row.text, text.data(), text.size() * sizeof(char16_t));
}

const TextTableImage& textTable() {
  // Built once; a plain static array afterwards, read by any thread without locks.
  static TextTableImage storage;
  static const TextTableImage* table = [] {
    TextTableImage* t = &storage;
    t->count = kTextCount;
    const std::string update =
        AcceptBaseAddress(std::getenv(kUpdateBaseVariable), kDefaultUpdateBase);
    const std::string web = AcceptBaseAddress(std::getenv(kWebBaseVariable), kDefaultWebBase);
    for (std::uint32_t i = 0; i < kTextCount; ++i)
      fillRow(t->rows[i], kTextSources[i], update, web);
    return t;
  }();
  return *table;
}

// Shared by the bitmap and template tables, which use the same record type. The result points into
// the constant table, or is null when no row has the ID.
const stResInfo* findIn(const stResInfo* rows, std::uint32_t count, std::int32_t id) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (rows[i].nResId == id) return &rows[i];
  }
  return nullptr;
}

}  // namespace

// A candidate that breaks a rule is replaced as a whole by the fallback; the only repair is
// dropping one trailing slash.
std::string AcceptBaseAddress(const char* candidate, std::string_view fallback) {
  if (candidate == nullptr) return std::string(fallback);
  std::string value(candidate);
  const bool scheme = value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0;
  if (!scheme || value.size() > 200) return std::string(fallback);
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    // The range test refuses control characters and space (up to 0x20), DEL, and every byte of a
    // non-ASCII UTF-8 character.
    if (u <= 0x20 || u >= 0x7F || c == '%' || c == '"' || c == '\'' || c == '\\') {
      return std::string(fallback);
    }
  }
  // The scheme test guarantees that "//" is found, so the host starts at index 7 for http and 8
  // for https. A bare scheme, or a third slash right after it, has no host and is refused.
  const std::size_t hostStart = value.find("//") + 2;
  if (value.size() <= hostStart || value[hostStart] == '/') return std::string(fallback);
  // The row paths begin with '/', so a kept slash would be doubled. The host check above ensures
  // that the slash removed here is not part of "//".
  if (value.back() == '/') value.pop_back();
  return value;
}

// Whichever text accessor is called first builds the table; the bitmap and template tables are
// compile-time constants and need no such step.
std::uint32_t TextRowCount() { return textTable().count; }
const TextRow* TextRows() { return textTable().rows; }

const TextRow* FindText(std::int32_t id) {
  const TextTableImage& t = textTable();
  for (std::uint32_t i = 0; i < t.count; ++i) {
    // The cast compares bit patterns, so a negative argument such as -1 is looked up as
    // 0xFFFFFFFF.
    if (t.rows[i].id == static_cast<std::uint32_t>(id)) return &t.rows[i];
  }
  return nullptr;
}

std::uint32_t BitmapRowCount() { return kBitmapTable.count; }
const stResInfo* BitmapRows() { return kBitmapTable.rows; }
const stResInfo* FindBitmap(std::int32_t id) {
  return findIn(kBitmapTable.rows, kBitmapTable.count, id);
}

std::uint32_t TemplateRowCount() { return kTemplateTable.count; }
const stResInfo* TemplateRows() { return kTemplateTable.rows; }
const stResInfo* FindTemplate(std::int32_t id) {
  return findIn(kTemplateTable.rows, kTemplateTable.count, id);
}

}  // namespace tessel
