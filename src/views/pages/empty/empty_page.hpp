#pragma once

#include <string>

#include "ui/ui.hpp"
#include "views/page_location.hpp"

// The page of a location whose own view is not part of the client yet: its title and nothing else,
// so navigation, history and the saved session work for every location from the start.
namespace views::pages {

class EmptyPage {
 public:
  static constexpr std::string_view kTypeName = "EmptyPage";

  EmptyPage(PageLocation location, std::string title) : location_(std::move(location)), title_(std::move(title)) {}
  ui::AnyElement render(ui::Window& window, ui::Context<EmptyPage>& cx);

  const PageLocation& location() const { return location_; }
  const std::string& title() const { return title_; }
  // Re-pointed in place (app settings, issues, terminal pages keep their view when re-opened).
  void show(PageLocation location, std::string title, ui::Context<EmptyPage>& cx);

 private:
  PageLocation location_;
  std::string title_;
};

}  // namespace views::pages
