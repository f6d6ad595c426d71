// The special members of the records the host's lists hold most of, compiled once here instead of
// in every unit that copies, moves or drops one.
#include "records/conversations.hpp"
#include "records/tabs.hpp"
#include "records/workspaces.hpp"

#define RECORDS_MEMBERS_OUT_OF_LINE(T)                 \
  T::T() = default;                                    \
  T::T(const T&) = default;                            \
  T::T(T&&) noexcept = default;                        \
  T& T::operator=(const T&) = default;                 \
  T& T::operator=(T&&) noexcept = default;             \
  T::~T() = default;

namespace records {

RECORDS_MEMBERS_OUT_OF_LINE(PaneSummary)
RECORDS_MEMBERS_OUT_OF_LINE(TabSummary)
RECORDS_MEMBERS_OUT_OF_LINE(SpaceSummary)
RECORDS_MEMBERS_OUT_OF_LINE(ConversationSummary)

}  // namespace records
