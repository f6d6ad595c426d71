/*
 * Checks that the three ways to build a confirmation request put question, detail and label in the
 * same places, and that a detail string passed in by name is left unchanged.
 */
#include "views/model/dialogs/confirm_request.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ConfirmRequest, EachConstructorPutsEveryTextInItsPlace) {
  const std::string detail = "Its agents stop.";
  const std::string label = "Remove";
  EXPECT_EQ(ConfirmRequest::create("Remove “api”?", detail, label),
            (ConfirmRequest{"Remove “api”?", "Its agents stop.", "Remove"}));
  EXPECT_EQ(ConfirmRequest::from_texts("Quit?", "", "Quit"), (ConfirmRequest{"Quit?", "", "Quit"}));
  EXPECT_EQ(ConfirmRequest::with_detail("Delete files?", "3 files go.", label),
            (ConfirmRequest{"Delete files?", "3 files go.", "Remove"}));
  EXPECT_EQ(detail, "Its agents stop.") << "copied texts stay with the caller";
}

}  // namespace
