// The export and the interface record, as a host reaches them.
#include <gtest/gtest.h>

#include "support/beatmap_fixture.h"
#include "support/engine_loader.h"

namespace zembra_test {
namespace {

TEST(Export, ReturnsTheSameConstantRecordEveryCall) {
    void* handle = dlopen(ZEMBRA_ENGINE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    auto entry = reinterpret_cast<ZembraEngineEntry>(dlsym(handle, "zembra_engine_v2"));
    ASSERT_NE(entry, nullptr);
    const zembra::EngineInterface* first = entry();
    EXPECT_EQ(first, entry());
    EXPECT_EQ(first->version, 1u);
    EXPECT_NE(first->parse, nullptr);
}

TEST(Export, BaselineLibraryHasTheSameInterface) {
    EXPECT_EQ(baseline_engine()->version, 1u);
}

}  // namespace
}  // namespace zembra_test
