#pragma once

#include <cstddef>

namespace ui {

// Gives back to the system the pages of element memory that hold only freed elements (what a
// replaced long list leaves): they stay ready for new elements and take memory again only when
// used. Call on the thread that drew the frames (it keeps the blocks its frames freed), between
// frames.
void release_free_element_memory();

// The bytes of element memory this thread has carved and not got back as free blocks: what the
// live elements it made and their small parts take (for measuring; the general heap's counts
// leave them out).
std::size_t element_memory_in_use();

}  // namespace ui
