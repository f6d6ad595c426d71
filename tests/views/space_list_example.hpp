#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "records/workspaces.hpp"
#include "ui/ui.hpp"

// The pattern every view follows, kept small: the spaces of one workspace, fetched through the
// host session in the background, shown as loading, as the error's text, or one row per space;
// fetched again on `Reload` and whenever the host says its spaces changed.
namespace views_test {

struct Reload {
  static constexpr std::string_view kName = "space_list::Reload";
  bool operator==(const Reload&) const = default;
};

class SpaceList {
 public:
  static constexpr std::string_view kTypeName = "SpaceList";

  SpaceList(std::string workspace_id, ui::Context<SpaceList>& cx);
  ui::AnyElement render(ui::Window& window, ui::Context<SpaceList>& cx);

  // Drops the running refresh loop and starts a new one, which fetches at once.
  void reload(ui::Context<SpaceList>& cx);

 private:
  void apply(core::Result<records::SpaceListing> listing, ui::Context<SpaceList>& cx);

  std::string workspace_id_;
  // None while the first answer is awaited.
  std::optional<core::Result<records::SpaceListing>> listing_;
  ui::Task<> refresh_;
};

}  // namespace views_test
