#pragma once

namespace ui {

// Gives back to the system the pages of element memory that hold only freed elements (what a
// replaced long list leaves): they stay ready for new elements and take memory again only when
// used. Call on the thread that drew the frames (it keeps the blocks its frames freed), between
// frames.
void release_free_element_memory();

}  // namespace ui
