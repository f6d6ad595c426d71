#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "api/client.hpp"
#include "api/shell_socket.hpp"
#include "records/tabs.hpp"
#include "ui/ui.hpp"
#include "views/tasks/task_frame.hpp"
#include "views/terminal/terminal_view.hpp"
#include "views/model/free_terminal/free_terminal_rules.hpp"

// The page of one free terminal (a shell the host runs in a folder, outside any space): a header
// with the folder's name, its branch and the space and close buttons, and the terminal at full
// size. It keeps its own copy of the host's terminal list, follows the terminal it shows when that
// one goes away, and keeps one view per terminal it has shown.
namespace views::free_terminal {

struct FreeTerminalEvent {
  struct Showing {
    std::optional<std::string> terminal_id;  // none: the host lists no free terminal any more
  };
  struct SpaceAction {
    std::string terminal_id;
  };
  struct Close {
    records::FreeTerminal terminal;
  };
  std::variant<Showing, SpaceAction, Close> event;
};


class FreeTerminalPage {
 public:
  static constexpr std::string_view kTypeName = "FreeTerminalPage";

  FreeTerminalPage(api::client::Client connection, std::string terminal_id, ui::Context<FreeTerminalPage>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<FreeTerminalPage>& cx);

  // Shows another terminal (its view kept from before when there is one): Showing, and the focus
  // moves into it. The terminal shown already: nothing.
  void set_terminal(std::string terminal_id, ui::Context<FreeTerminalPage>& cx);
  // The folders of the spaces the sidebar lists, which name the space button's action.
  void set_space_paths(std::vector<std::string> paths, ui::Context<FreeTerminalPage>& cx);
  const std::string& terminal_id() const { return terminal_id_; }
  // The header's buttons: the space action for the terminal, and closing it.
  void on_space_click(const std::string& terminal_id, ui::Context<FreeTerminalPage>& cx);
  void on_close_click(const records::FreeTerminal& terminal, ui::Context<FreeTerminalPage>& cx);
  const std::vector<records::FreeTerminal>& terminals() const { return terminals_; }

 private:
  // Fetches the host's terminals, applies them, waits for the "terminals" topic or a minute, again;
  // ends once the page is gone.
  static ui::Task<> run_refresh_loop(tasks::ViewTask<FreeTerminalPage> task);
  // Before each fetch: the loop's slot takes a fresh handle to the page's host client.
  void read_api_client(api::client::Client& slot) const { slot = host_connection_; }
  // After each fetch: a failure keeps everything as it was; a list replaces the page's, drops
  // the views of terminals gone and keeps the shown one while it is listed, else the first.
  void apply_terminal_list(core::Result<std::vector<records::FreeTerminal>> listed,
                           ui::Context<FreeTerminalPage>& cx);

  // What attaches the page's terminal view to the free terminal's shell, at that size.
  static api::client::ShellRequest attach_request(const api::client::Client& connection, const std::string& terminal_id,
                                                  std::uint16_t cols, std::uint16_t rows);

  api::client::Client host_connection_;
  std::string terminal_id_;
  std::vector<records::FreeTerminal> terminals_;
  std::vector<std::string> space_paths_;
  std::unordered_map<std::string, ui::View<views::terminal::TerminalView>> terminal_views_;
  bool focus_pending_ = true;
  ui::Task<> refresh_task_;
};

}  // namespace views::free_terminal
