// The window's words for text recognition: the progress dialog's state line while a scanned page
// is read, and the note a finished file's row carries on the pages read as text and those that
// stayed pictures (a page whose reading failed or was dropped keeps its picture in the output,
// and the user should know which to check). Qt-free, so the texts are tested without a display.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quillon/convert/ItemOutcome.h"

// "正在识别文件a.pdf第3页的文字...": the state line while page `page` of `name` is read.
std::u16string OcrStateText(std::u16string_view name, int page);

// What the row's state column adds after "已完成转换" for the pages text recognition was tried
// on: the pages read with their mean confidence, and the pages kept as pictures. Empty when
// recognition was tried on no page.
std::u16string OcrOutcomeText(const std::vector<OcrPage>& pages);
