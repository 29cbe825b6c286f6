// The interactive check behind the folder chooser's OK button: a path passes when it is an absolute
// path of valid folder names that names an existing folder. A missing folder is offered for
// creation with a Yes/No question; a path that cannot be used gets the invalid-path message. Both
// boxes go through the platform's message-box seam (platform/message_box.h) with the program's
// name as caption, so tests answer them. Qt-free.
#pragma once

#include <string>

// 0 when the folder exists (or was just created) and may be used; otherwise nonzero after the
// invalid-path message was shown. A null path counts as empty.
int ValidateFolderPath(const char16_t* path);

// The two fixed texts, with the path in front (exposed so that tests compare the exact words).
std::u16string CreateFolderQuestion(const std::u16string& path);
std::u16string InvalidPathMessage(const std::u16string& path);

// The caption of the program's message boxes: the product title of the resource pack, empty when
// the pack is not loaded.
std::u16string AppMessageCaption();
