// The IDs by which the program's windows ask the resource pack (tessel.dat) for their texts, web
// addresses and bitmaps, and the control IDs of the main window's and progress dialog's templates
// (quillon/skin/DlgTemplate.cpp). The pack's tables (tessel/ResourceTables.cpp) are what the
// numbers mean; the names say what each window uses them for. Texts, addresses and bitmaps are
// separate tables, so one number can name a text and a bitmap.
#pragma once

#include <cstdint>

namespace res {

// Web addresses (ResourceClient::BuildWebAddress).
constexpr std::int32_t kAddrVersionCheck = 0x00000002;
constexpr std::int32_t kAddrHelp = 0x00000003;
constexpr std::int32_t kAddrFirstRun = 0x00000007;
constexpr std::int32_t kAddrService = 0x00000008;

// Texts.
constexpr std::int32_t kTextProductName = 0x0000000c;
constexpr std::int32_t kTextMainTitle = 0x0000000d;     // the product name with the web site
constexpr std::int32_t kTextColumnTitles = 0x10000001;  // one line per column of the queue
constexpr std::int32_t kTextFileFilter = 0x10000002;    // the open dialog's "name|pattern|" pairs
// Lines 0 and 1 "...%s...(%4.2f)": an item's name and its share; line 2 the item is done.
constexpr std::int32_t kTextItemState = 0x10000003;
constexpr std::int32_t kTextBusy = 0x10000004;
constexpr std::int32_t kTextQueueEmpty = 0x10000006;
// Line 0 asks whether to open the output folder after a finished run; line 1 says it stopped.
constexpr std::int32_t kTextRunEnded = 0x10000007;
constexpr std::int32_t kTextConfirmStop = 0x10000008;
constexpr std::int32_t kTextOutputTypes = 0x1000000d;  // one line per output type
constexpr std::int32_t kTextUpdateQuestion = 0x1000000e;
constexpr std::int32_t kTextConfirmConvert = 0x1000000f;  // "%s...%s": the type and the folder
constexpr std::int32_t kTextChooserPrompt = 0x10000010;
constexpr std::int32_t kTextNoSelection = 0x10000011;
constexpr std::int32_t kTextPasswordPrompt = 0x10000021;  // "...%s...": the file's name
constexpr std::int32_t kTextPasswordWrong = 0x10000022;
constexpr std::int32_t kTextBadRange = 0x10000023;  // "...%d...": the page count
constexpr std::int32_t kTextOpening = 0x10000024;
constexpr std::int32_t kTextProgressTitle = 0x30000003;
constexpr std::int32_t kTextSettingTitle = 0x30000004;
constexpr std::int32_t kTextPasswordTitle = 0x30000021;
constexpr std::int32_t kTextPasswordLabel = 0x30000022;

// Tooltip texts.
constexpr std::int32_t kTipHelp = 0x20000001;
constexpr std::int32_t kTipMinimize = 0x20000002;
constexpr std::int32_t kTipClose = 0x20000003;
constexpr std::int32_t kTipAdd = 0x20000004;
constexpr std::int32_t kTipStop = 0x20000005;
constexpr std::int32_t kTipEmpty = 0x20000006;
constexpr std::int32_t kTipConvert = 0x20000007;
constexpr std::int32_t kTipRemove = 0x20000008;
constexpr std::int32_t kTipService = 0x20000009;
constexpr std::int32_t kTipSetting = 0x2000000c;
constexpr std::int32_t kTipOutDir = 0x2000000f;
constexpr std::int32_t kTipOK = 0x20000011;
constexpr std::int32_t kTipCancel = 0x20000012;

// Bitmaps.
constexpr std::int32_t kBmpMainWindow = 0x10000001;     // mwnd.bmp
constexpr std::int32_t kBmpHelp = 0x10000002;           // sbtn_help.bmp
constexpr std::int32_t kBmpMinimize = 0x10000003;       // sbtn_min.bmp
constexpr std::int32_t kBmpClose = 0x10000004;          // sbtn_close.bmp
constexpr std::int32_t kBmpAdd = 0x10000005;            // ibtn_load.bmp
constexpr std::int32_t kBmpConvert = 0x10000006;        // ibtn_conv.bmp
constexpr std::int32_t kBmpRemove = 0x10000007;         // ibtn_del.bmp
constexpr std::int32_t kBmpEmpty = 0x10000008;          // ibtn_empty.bmp
constexpr std::int32_t kBmpSetting = 0x10000009;        // ibtn_setting.bmp
constexpr std::int32_t kBmpService = 0x1000000a;        // ibtn_mansv.bmp
constexpr std::int32_t kBmpOpenFolder = 0x1000000c;     // ibtn_openfolder.bmp
constexpr std::int32_t kBmpDialog500x230 = 0x1000000d;  // ndlg_w500h230.bmp
constexpr std::int32_t kBmpDialog500x350 = 0x1000000e;  // ndlg_w500h350.bmp
constexpr std::int32_t kBmpOK = 0x1000000f;             // btn_ok.bmp
constexpr std::int32_t kBmpCancel = 0x10000010;         // btn_cancel.bmp

// Controls of the main window's template.
constexpr int kCtlAdd = 1000;
constexpr int kCtlConvert = 1001;
constexpr int kCtlService = 1002;
constexpr int kCtlRemove = 1005;
constexpr int kCtlSetting = 1006;
constexpr int kCtlQueue = 1007;
constexpr int kCtlEmpty = 1008;
constexpr int kCtlMinimize = 1015;
constexpr int kCtlHelp = 1018;
// The caption's close button, in the main window's and the progress dialog's templates.
constexpr int kCtlClose = 1013;
// Controls of the progress dialog's template (its stop button is IDCANCEL).
constexpr int kCtlProgressBar = 1022;
constexpr int kCtlProgressLabel = 1025;
constexpr int kCtlStatusLabel = 1026;
constexpr int kCtlStatus = 1027;

}  // namespace res
