// `quillon-cli --dump-layout DIR`: writes the Word convertor's view of every page of each file as
// JSON (<DIR>/<name>.layout.json) instead of converting, so a layout fault can be studied and
// compared without running the PDF library again. Per page: its edges, the drawings shown as
// pictures with the text lines inside them (which no paragraph repeats), the regions it is read
// in, its lines (box, text; a picture as "[image]") in the order the analysis left them, and the
// blocks (one Word paragraph each) with the numbers that shape them, the page's running heads and
// page numbers among them as blocks of kind header and footer.
#pragma once

#include <string>
#include <vector>

// Dumps each of `files`; a file that cannot be opened or written is named on stderr. True when
// every file was dumped.
bool DumpLayouts(const std::vector<std::string>& files, const std::string& folder,
                 const std::string& password);
