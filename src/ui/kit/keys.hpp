#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/app.hpp"
#include "ui/keymap.hpp"

// The kit's own key bindings in its contexts ("Input", "Dialog", "PopupMenu"), and the actions they
// send. They go into the application's key map first, so the program's bindings added later win
// within the same context.
namespace ui::kit {

namespace input {
struct Backspace { bool operator==(const Backspace&) const = default; static constexpr std::string_view kName = "input::Backspace"; };
struct Delete { bool operator==(const Delete&) const = default; static constexpr std::string_view kName = "input::Delete"; };
struct Left { bool select = false; bool word = false; bool operator==(const Left&) const = default; static constexpr std::string_view kName = "input::Left"; };
struct Right { bool select = false; bool word = false; bool operator==(const Right&) const = default; static constexpr std::string_view kName = "input::Right"; };
// `whole`: to the start (end) of the whole text rather than of the caret's line.
struct Home { bool select = false; bool whole = false; bool operator==(const Home&) const = default; static constexpr std::string_view kName = "input::Home"; };
struct End { bool select = false; bool whole = false; bool operator==(const End&) const = default; static constexpr std::string_view kName = "input::End"; };
struct SelectAll { bool operator==(const SelectAll&) const = default; static constexpr std::string_view kName = "input::SelectAll"; };
struct Copy { bool operator==(const Copy&) const = default; static constexpr std::string_view kName = "input::Copy"; };
struct Cut { bool operator==(const Cut&) const = default; static constexpr std::string_view kName = "input::Cut"; };
struct Paste { bool operator==(const Paste&) const = default; static constexpr std::string_view kName = "input::Paste"; };
struct Undo { bool operator==(const Undo&) const = default; static constexpr std::string_view kName = "input::Undo"; };
struct Redo { bool operator==(const Redo&) const = default; static constexpr std::string_view kName = "input::Redo"; };
struct Enter { bool secondary = false; bool operator==(const Enter&) const = default; static constexpr std::string_view kName = "input::Enter"; };
struct Up { bool select = false; bool operator==(const Up&) const = default; static constexpr std::string_view kName = "input::Up"; };
struct Down { bool select = false; bool operator==(const Down&) const = default; static constexpr std::string_view kName = "input::Down"; };
struct PageUp { bool operator==(const PageUp&) const = default; static constexpr std::string_view kName = "input::PageUp"; };
struct PageDown { bool operator==(const PageDown&) const = default; static constexpr std::string_view kName = "input::PageDown"; };
struct Newline { bool operator==(const Newline&) const = default; static constexpr std::string_view kName = "input::Newline"; };
}  // namespace input

namespace dialog {
struct Cancel { bool operator==(const Cancel&) const = default; static constexpr std::string_view kName = "dialog::Cancel"; };
struct Confirm { bool operator==(const Confirm&) const = default; static constexpr std::string_view kName = "dialog::Confirm"; };
}  // namespace dialog

namespace menu {
struct SelectPrev { bool operator==(const SelectPrev&) const = default; static constexpr std::string_view kName = "menu::SelectPrev"; };
struct SelectNext { bool operator==(const SelectNext&) const = default; static constexpr std::string_view kName = "menu::SelectNext"; };
struct SelectFirst { bool operator==(const SelectFirst&) const = default; static constexpr std::string_view kName = "menu::SelectFirst"; };
struct SelectLast { bool operator==(const SelectLast&) const = default; static constexpr std::string_view kName = "menu::SelectLast"; };
struct Confirm { bool operator==(const Confirm&) const = default; static constexpr std::string_view kName = "menu::Confirm"; };
struct Cancel { bool operator==(const Cancel&) const = default; static constexpr std::string_view kName = "menu::Cancel"; };
}  // namespace menu

// Sets up the kit once: theme defaults, its actions in the action registry and its key bindings
// in the key map. Later calls do nothing.
void init(App& app);
bool initialized(App& app);

}  // namespace ui::kit
