#include "core/module.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

struct Probe {
  std::size_t size;
  int (*answer)(int);
};

// The same module asked for with a table of another shape, as a program of another build would.
struct WiderProbe {
  std::size_t size;
  int (*answer)(int);
  int (*other)(int);
};

TEST(Module, LoadsTheTableAndCallsIntoIt) {
  auto probe = core::module::get<Probe>("probe");
  ASSERT_TRUE(probe) << probe.error().message();
  EXPECT_EQ((*probe)->answer(20), 41);
  // Asked again (the library stays loaded), the same table.
  auto again = core::module::get<Probe>("probe");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *probe);
}

TEST(Module, RefusesWhatItCannotUseWithAMessageNamingIt) {
  struct Case {
    std::string name;
    core::Result<const void*> got;
    std::string starts;
  };
  const Case cases[] = {
      {"missing file", core::module::table("absent", sizeof(Probe)),
       "the absent module (vasdel-absent.so) could not be loaded: "},
      {"no entry", core::module::table("no_entry", sizeof(Probe)),
       "the no_entry module (vasdel-no_entry.so) has no entry vasdel_module_no_entry"},
      {"table of another size", core::module::table("probe", sizeof(WiderProbe)),
       "the probe module (vasdel-probe.so) is from another build of the program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.got);
    EXPECT_TRUE(c.got.error().message().starts_with(c.starts)) << c.got.error().message();
  }
  // A failed load fails the same way the next time rather than crashing or loading half.
  auto again = core::module::table("absent", sizeof(Probe));
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().message().starts_with("the absent module")) << again.error().message();
  // The right table of a module asked for with a wrong size before still loads.
  EXPECT_TRUE(core::module::get<Probe>("probe"));
}

}  // namespace
