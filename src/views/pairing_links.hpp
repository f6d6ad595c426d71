#pragma once

#include <memory>
#include <string>

#include "core/channel.hpp"

// Pairing links ("vasdel://pair?…") reach the program from outside the views: on its command
// line or from a second copy started with one. The program's start hands their receiving end over
// once; the root view of the main window listens on it and opens the sidebar's "Add host" prompt
// with each link filled in.
namespace views::pairing_links {

// Takes the receiving end of the program's pairing links (a later call replaces it).
void install(core::Receiver<std::string> links);

// The receiving end, shared by the root views that listen in turn; none before `install`.
std::shared_ptr<core::Receiver<std::string>> receiver();

}  // namespace views::pairing_links
