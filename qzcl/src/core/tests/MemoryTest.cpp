/*
 * Checks the smart pointers and the control policies that decide when a block from a Model ends. A
 * pointer's create() gets one block from the model, builds the object in it and ties it to a
 * control; releasing through that control destroys the object and returns the block. CountingModel
 * watches the storage side and Tracked the object side, so a test can tell a leak from a double
 * release. A model has to be declared before the pointers that use it, since they return their
 * blocks to it.
 */
#include "core/AutoPtr.h"
#include "core/ExplicitPtr.h"
#include "core/InPlace.h"
#include "core/IntrinsicPtr.h"
#include "core/Memory.h"
#include "core/RefCountedPtr.h"
#include "core/UniquePtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

namespace qz {
namespace core {
namespace memory {
namespace {

using pointer::explicit_::ExplicitPtr;
using pointer::refcounted::RefCountedPtr;
using pointer::unique::UniquePtr;

// A model that counts and checks its blocks, can refuse, and can answer addresses that are only
// 8-byte aligned (as some allocators do).
class CountingModel : public Model {
public:
    explicit CountingModel(bool misalign = false, bool refuse = false)
        : m_Misalign(misalign), m_Refuse(refuse) {}
    ~CountingModel() override {
        // Runs after the pointers declared later are gone, so a block still listed here was not
        // given back.
        EXPECT_TRUE(m_Live.empty()) << "blocks leaked";
    }
    // The requested alignment is ignored on purpose, which leaves aligning the object to the code
    // that places it in the block.
    void* allocate(std::size_t size, std::size_t) override {
        if (m_Refuse) return nullptr;
        ++allocations;
        // The 16 spare bytes leave room for the shift: with size 100, raw has 116 bytes and raw +
        // 8 still has 108 behind it.
        char* raw = static_cast<char*>(std::malloc(size + 16));
        char* p = m_Misalign ? raw + 8 : raw;
        // free() needs the address malloc gave, which differs from p when the model misaligns.
        m_Raw[p] = raw;
        m_Live.insert(p);
        return p;
    }
    void deallocate(void* pointer) override {
        ++deallocations;
        // ASSERT leaves the function on failure, so an unknown or already freed pointer does not
        // reach free().
        ASSERT_EQ(1u, m_Live.count(pointer)) << "freed a block it never gave or twice";
        m_Live.erase(pointer);
        std::free(m_Raw[pointer]);
        m_Raw.erase(pointer);
    }
    int allocations = 0;
    int deallocations = 0;

private:
    bool m_Misalign, m_Refuse;
    std::set<void*> m_Live;
    std::map<void*, char*> m_Raw;
};

// Counts its destructions in an int owned by the test, which can still be read after the object is
// gone.
struct Tracked {
    explicit Tracked(int& destroyed, int value = 0) : destroyed(destroyed), value(value) {}
    ~Tracked() { ++destroyed; }
    int& destroyed;
    int value;
};

TEST(RefCountedPtr, BlockEndsOnceWithTheLastOfThreeCopiesInAnyOrder) {
    std::vector<int> order = {0, 1, 2};
    // The order starts sorted, so next_permutation() goes through all six orders before it returns
    // false.
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2]);
        CountingModel model;
        int destroyed = 0;
        {
            std::vector<RefCountedPtr<Tracked>> copies(3);
            copies[0] = RefCountedPtr<Tracked>::create(&model, destroyed, 7);
            ASSERT_TRUE(copies[0]);
            copies[1] = copies[0];
            copies[2] = copies[1];
            EXPECT_EQ(3, copies[0].useCount());
            for (int step = 0; step < 3; ++step) {
                // Checked before each reset, so also when one owner is left. With order 2, 0, 1 it
                // is the reset of copies[1] that ends the object.
                EXPECT_EQ(0, destroyed);
                EXPECT_EQ(0, model.deallocations);
                copies[order[step]].reset();
            }
        }
        EXPECT_EQ(1, destroyed);
        EXPECT_EQ(1, model.allocations);
        EXPECT_EQ(1, model.deallocations);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(RefCountedPtr, RefusingModelLeavesPointerEmpty) {
    CountingModel refusing(false, true);
    int destroyed = 0;
    auto p = RefCountedPtr<Tracked>::create(&refusing, destroyed);
    EXPECT_FALSE(p);
    EXPECT_EQ(nullptr, p.getControl());
    EXPECT_EQ(0, p.useCount());
    // A missing model is treated like a refusing one: the result is an empty pointer and no
    // Tracked is built.
    auto q = RefCountedPtr<Tracked>::create(nullptr, destroyed);
    EXPECT_FALSE(q);
    EXPECT_EQ(0, destroyed);
}

TEST(ControlPolicies, NamesCountsAndNullSafety) {
    CountingModel model;
    int destroyed = 0;
    Control* unique = nullptr;
    Control* explicitControl = nullptr;
    Control* refcounted = nullptr;
    control::inplacement::Untyped<control::unique::Implementation, false>::create<Tracked>(
        &model, unique, destroyed);
    control::inplacement::Untyped<control::explicit_::Implementation, false>::create<Tracked>(
        &model, explicitControl, destroyed);
    control::inplacement::Untyped<control::refcounted::Implementation, false>::create<Tracked>(
        &model, refcounted, destroyed);

    struct Case {
        Control* control;
        const char* name;
        int count;
    } cases[] = {
        {unique, "memory::control::Unique", 0},
        {explicitControl, "memory::control::Explicit", 0},
        {&control::none::shared(), "memory::control::None", 0},
        {refcounted, "memory::control::RefCounted", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.name, c.control->getName());
        // The slots of uncounted policies change nothing.
        c.control->addRef();
        // For the counted control this goes 1, 2, 1. For the others the slot must not end the
        // object, or the later explicit release would free the block twice.
        c.control->release();
        EXPECT_EQ(c.count, c.control->useCount());
    }
    EXPECT_EQ(0, destroyed);

    // Null controls are ignored everywhere.
    retainControl(nullptr);
    releaseControl(nullptr);
    control::refcounted::addRef(nullptr);
    control::refcounted::release(nullptr);
    control::unique::release(nullptr);
    control::explicit_::release(nullptr);
    EXPECT_EQ(0, control::refcounted::useCount(nullptr));

    // Unlike the slot called in the loop, the policy's own release ends the object, here once for
    // each of the three blocks.
    control::unique::release(unique);
    control::explicit_::Implementation::release(explicitControl);
    control::refcounted::release(refcounted);
    EXPECT_EQ(3, destroyed);
    EXPECT_EQ(3, model.deallocations);
}

// The shared controls stand for no block of a model, so releasing them must leave them usable;
// reading their names afterwards checks that.
TEST(ControlPolicies, SharedDefaultControlsSurviveRelease) {
    control::unique::release(&control::unique::shared());
    control::explicit_::release(&control::explicit_::shared());
    destroyAndFree(&control::none::shared());
    EXPECT_STREQ("memory::control::Unique", control::unique::shared().getName());
    EXPECT_STREQ("memory::control::Explicit", control::explicit_::shared().getName());
    EXPECT_STREQ("memory::control::None", control::none::shared().getName());
}

TEST(InPlaceBlock, ObjectIsAlignedWhateverAddressTheModelAnswers) {
    struct alignas(64) Wide {
        char bytes[3];
    };
    for (bool misalign : {false, true}) {
        SCOPED_TRACE(misalign);
        // With misalign set, the model's addresses are 8 off malloc's, so a 64-byte alignment can
        // come about only by moving the object within the block.
        CountingModel model(misalign);
        {
            auto a = RefCountedPtr<Wide>::create(&model);
            auto b = ExplicitPtr<Wide>::create(&model);
            auto c = UniquePtr<Wide>::create(&model);
            auto d = ExplicitPtr<std::uint64_t>::allocate(&model);
            for (std::uintptr_t address :
                 {reinterpret_cast<std::uintptr_t>(a.get()), reinterpret_cast<std::uintptr_t>(b.get()),
                  reinterpret_cast<std::uintptr_t>(c.get())})
                EXPECT_EQ(0u, address % 64);
            EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(d.get()) % alignof(std::uint64_t));
            // allocate() must give a zero value itself, as the model's malloc does not clear
            // memory.
            EXPECT_EQ(0u, *d);
            // An ExplicitPtr does not release its block at the end of its scope, so b and d are
            // reset by hand, while a and c end by themselves. Together that makes four
            // deallocations.
            b.reset();
            d.reset();
        }
        EXPECT_EQ(4, model.deallocations);
    }
}

TEST(InPlaceBlock, ThrowingConstructorGivesTheStorageBack) {
    struct Throws {
        Throws() { throw 42; }
    };
    CountingModel model;
    // The exception must reach the caller, and the block must still go back to the model, since no
    // pointer exists yet to do it.
    EXPECT_THROW(RefCountedPtr<Throws>::create(&model), int);
    EXPECT_THROW(ExplicitPtr<Throws>::create(&model), int);
    EXPECT_EQ(2, model.allocations);
    EXPECT_EQ(2, model.deallocations);
}

TEST(ExplicitPtr, ResetClearsBothWordsBeforeTheObjectEnds) {
    // A job that owns itself releases its block through a pointer it holds: the pointer must be
    // cleared before the object (and the pointer inside it) is destroyed.
    struct SelfOwned {
        ExplicitPtr<SelfOwned> self;
        int* destroyed;
        ~SelfOwned() {
            EXPECT_FALSE(self);
            ++*destroyed;
        }
    };
    CountingModel model;
    int destroyed = 0;
    auto p = ExplicitPtr<SelfOwned>::create(&model);
    // Copies the pointer without counting. After self.reset() p still holds the old address and
    // must not be used or reset again.
    p->self = p;
    p->destroyed = &destroyed;
    p->self.reset();
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(1, model.deallocations);
}

TEST(AutoPtr, FollowsThePolicyOfItsBlock) {
    CountingModel model;
    int destroyed = 0;
    {
        auto counted = RefCountedPtr<Tracked>::create(&model, destroyed);
        AutoPtr<Tracked> shared(counted);
        AutoPtr<Tracked> copy = shared;
        // Counted, shared and copy each hold one count, so an AutoPtr made from a RefCountedPtr
        // takes part in the counting.
        EXPECT_EQ(3, counted.useCount());
        counted.reset();
        shared.reset();
        EXPECT_EQ(0, destroyed);
        EXPECT_EQ(1, copy.getControl()->useCount());
    }
    EXPECT_EQ(1, destroyed);

    // Over a unique block the AutoPtr is a plain reference; its owner ends the object.
    auto owner = UniquePtr<Tracked>::create(&model, destroyed);
    {
        AutoPtr<Tracked> a(owner.get(), owner.getControl());
        AutoPtr<Tracked> b = a;
    }
    // Still the 1 from the first half: the end of a and b did not touch the owner's object.
    EXPECT_EQ(1, destroyed);
    owner.reset();
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(2, model.deallocations);
}

TEST(IntrinsicPtr, ObjectKnowsTheControlOfItsBlock) {
    struct Intrinsic : virtual IntrinsicPtr {
        int value = 5;
    };
    CountingModel model;
    auto p = RefCountedPtr<Intrinsic>::create(&model);
    EXPECT_EQ(p.getControl(), p->getControl());
    // An object on the stack has none.
    Intrinsic local;
    EXPECT_EQ(nullptr, local.getControl());
    // So it can hand out a counted pointer to itself.
    Intrinsic* raw = p.get();
    // The constructor below takes over a count instead of adding one. Without this call p and
    // again would share a single count, and the object would end while one still points to it.
    retainControl(raw->getControl());
    RefCountedPtr<Intrinsic> again(raw, raw->getControl());
    EXPECT_EQ(2, again.useCount());
}

TEST(DefaultModel, AllocatesAndFreesWithoutTrackerHooks) {
    EXPECT_FALSE(provider::GlibC::tracked());
    DefaultModel model;
    int destroyed = 0;
    {
        auto p = RefCountedPtr<Tracked>::create(&model, destroyed, 3);
        ASSERT_TRUE(p);
        EXPECT_EQ(3, p->value);
    }
    EXPECT_EQ(1, destroyed);
}

}  // namespace
}  // namespace memory
}  // namespace core
}  // namespace qz
