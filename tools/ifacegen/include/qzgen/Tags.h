#pragma once

// The tags of a generated interface (see comm/Interface.h), one template per kind: the
// interface and the record come from the slots' member pointers, so that a generated tag names
// only its index, its slots and its NAME. A generated header writes each tag on one line:
//
//   QZ_OPERATION_TAG(GetVersionOperation, 0, Lifecycle, GetVersion);
//
// is the struct GetVersionOperation : OperationTag<0, &Lifecycle::GetVersion> with NAME
// "GetVersion"; QZ_ATTRIBUTE_TAG(MarketAttribute, 2, Lifecycle, Market) takes the slots
// signInMarket and signOutMarket.

#include "comm/Interface.h"

#include <tuple>  // the interface's lists of tags

namespace qz {
namespace gen {

template <typename Slot>
struct OperationSlot;
template <typename I, typename R>
struct OperationSlot<void (I::*)(comm::InterfaceBase::Call<R>)> {
    using Interface = I;
    using Record = R;
};

template <typename Slot>
struct SignOutSlot;
template <typename I, typename R>
struct SignOutSlot<void (I::*)(R*)> {
    using Interface = I;
    using Record = R;
};

template <int Index, auto Slot>
struct OperationTag {
    using Interface = typename OperationSlot<decltype(Slot)>::Interface;
    using Record = typename OperationSlot<decltype(Slot)>::Record;
    static constexpr int INDEX = Index;
    static void call(Interface& target, comm::InterfaceBase::Call<Record> call) {
        (target.*Slot)(call);
    }
};

template <int Index, auto SignIn, auto SignOut>
struct AttributeTag {
    using Interface = typename SignOutSlot<decltype(SignOut)>::Interface;
    using Record = typename SignOutSlot<decltype(SignOut)>::Record;
    static constexpr int INDEX = Index;
    static void signIn(Interface& target, comm::InterfaceBase::Registration<Record> registration) {
        (target.*SignIn)(registration);
    }
    static void signOut(Interface& target, Record* record) { (target.*SignOut)(record); }
};

}  // namespace gen
}  // namespace qz

#define QZ_OPERATION_TAG(Tag, index, I, Slot)               \
    struct Tag : ::qz::gen::OperationTag<index, &I::Slot> { \
        static constexpr const char* NAME = #Slot;          \
    }
#define QZ_ATTRIBUTE_TAG(Tag, index, I, Name)                                          \
    struct Tag : ::qz::gen::AttributeTag<index, &I::signIn##Name, &I::signOut##Name> { \
        static constexpr const char* NAME = #Name;                                     \
    }
