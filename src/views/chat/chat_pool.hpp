#pragma once

// What a caller of `TerminalPool::get_or_create_chat_view` needs: the pool and the chat view whose
// handle it gives.
#include "views/chat/chat_view.hpp"
#include "views/terminal/pane_pool.hpp"
