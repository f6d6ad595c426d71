#pragma once

#include <optional>
#include <string>

#include "views/blocks/ui/framework_names.hpp"
#include "views/page_event.hpp"
#include "views/page_location.hpp"

// The clicks on document and issue links and chips: each view's listener hands its own context
// here, and the root view, which listens to every page's events, opens the page.
namespace views::ui {

// Asks for the document's page; the caller keeps its id for the next click.
template <typename View>
void emit_open_document_page(const std::string& document_id, ::ui::Context<View>& cx) {
  cx.emit(PageEvent{page_event::Open{PageLocation(page_location::Document{document_id})}});
}

// Asks for the issue's page; the caller keeps its id for the next click.
template <typename View>
void emit_open_issue_page(const std::string& issue_id, ::ui::Context<View>& cx) {
  cx.emit(PageEvent{page_event::Open{PageLocation(page_location::Issue{issue_id})}});
}

// Asks for the app settings page at its writing section (the writing assistant's "Open settings").
template <typename View>
void emit_open_writing_settings(::ui::Context<View>& cx) {
  if (auto location = PageLocation::for_settings_page("writing", std::nullopt)) cx.emit(PageEvent{page_event::Open{*location}});
}

}  // namespace views::ui
