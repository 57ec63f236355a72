#pragma once

// Overrides of generated virtual slots written as one line each: the generated code names a
// slot and the number of its parameters, these macros spell out the parameter list from the
// base's member function pointer (qz::gen::Parameter) and give the body one call. A slot with
// more parameters than the lists below is written out by the generator.

#include <cstddef>
#include <tuple>

namespace qz {
namespace gen {

template <typename M, std::size_t I>
struct ParameterOfMember;
template <typename C, typename R, typename... P, std::size_t I>
struct ParameterOfMember<R (C::*)(P...), I> {
    using type = std::tuple_element_t<I, std::tuple<P...>>;
};
// Parameter I of the member function that M points to, as declared (references kept).
template <typename M, std::size_t I>
using Parameter = typename ParameterOfMember<M, I>::type;

}  // namespace gen
}  // namespace qz

#define QZ_GEN_MAX_PARAMETERS 16
#define QZ_GEN_PARAMETER(M, I) ::qz::gen::Parameter<decltype(M), I>

// `, P a1, P a2, ...`: the parameters from position O on, each after a comma.
#define QZ_GEN_TAIL_0(M, O)
#define QZ_GEN_TAIL_1(M, O) QZ_GEN_TAIL_0(M, O), QZ_GEN_PARAMETER(M, O + 0) a1
#define QZ_GEN_TAIL_2(M, O) QZ_GEN_TAIL_1(M, O), QZ_GEN_PARAMETER(M, O + 1) a2
#define QZ_GEN_TAIL_3(M, O) QZ_GEN_TAIL_2(M, O), QZ_GEN_PARAMETER(M, O + 2) a3
#define QZ_GEN_TAIL_4(M, O) QZ_GEN_TAIL_3(M, O), QZ_GEN_PARAMETER(M, O + 3) a4
#define QZ_GEN_TAIL_5(M, O) QZ_GEN_TAIL_4(M, O), QZ_GEN_PARAMETER(M, O + 4) a5
#define QZ_GEN_TAIL_6(M, O) QZ_GEN_TAIL_5(M, O), QZ_GEN_PARAMETER(M, O + 5) a6
#define QZ_GEN_TAIL_7(M, O) QZ_GEN_TAIL_6(M, O), QZ_GEN_PARAMETER(M, O + 6) a7
#define QZ_GEN_TAIL_8(M, O) QZ_GEN_TAIL_7(M, O), QZ_GEN_PARAMETER(M, O + 7) a8
#define QZ_GEN_TAIL_9(M, O) QZ_GEN_TAIL_8(M, O), QZ_GEN_PARAMETER(M, O + 8) a9
#define QZ_GEN_TAIL_10(M, O) QZ_GEN_TAIL_9(M, O), QZ_GEN_PARAMETER(M, O + 9) a10
#define QZ_GEN_TAIL_11(M, O) QZ_GEN_TAIL_10(M, O), QZ_GEN_PARAMETER(M, O + 10) a11
#define QZ_GEN_TAIL_12(M, O) QZ_GEN_TAIL_11(M, O), QZ_GEN_PARAMETER(M, O + 11) a12
#define QZ_GEN_TAIL_13(M, O) QZ_GEN_TAIL_12(M, O), QZ_GEN_PARAMETER(M, O + 12) a13
#define QZ_GEN_TAIL_14(M, O) QZ_GEN_TAIL_13(M, O), QZ_GEN_PARAMETER(M, O + 13) a14
#define QZ_GEN_TAIL_15(M, O) QZ_GEN_TAIL_14(M, O), QZ_GEN_PARAMETER(M, O + 14) a15
#define QZ_GEN_TAIL_16(M, O) QZ_GEN_TAIL_15(M, O), QZ_GEN_PARAMETER(M, O + 15) a16
// `P a1, P a2, ..., `: the leading parameters, each before a comma.
#define QZ_GEN_HEAD_0(M)
#define QZ_GEN_HEAD_1(M) QZ_GEN_HEAD_0(M) QZ_GEN_PARAMETER(M, 0) a1,
#define QZ_GEN_HEAD_2(M) QZ_GEN_HEAD_1(M) QZ_GEN_PARAMETER(M, 1) a2,
#define QZ_GEN_HEAD_3(M) QZ_GEN_HEAD_2(M) QZ_GEN_PARAMETER(M, 2) a3,
#define QZ_GEN_HEAD_4(M) QZ_GEN_HEAD_3(M) QZ_GEN_PARAMETER(M, 3) a4,
#define QZ_GEN_HEAD_5(M) QZ_GEN_HEAD_4(M) QZ_GEN_PARAMETER(M, 4) a5,
#define QZ_GEN_HEAD_6(M) QZ_GEN_HEAD_5(M) QZ_GEN_PARAMETER(M, 5) a6,
#define QZ_GEN_HEAD_7(M) QZ_GEN_HEAD_6(M) QZ_GEN_PARAMETER(M, 6) a7,
#define QZ_GEN_HEAD_8(M) QZ_GEN_HEAD_7(M) QZ_GEN_PARAMETER(M, 7) a8,
#define QZ_GEN_HEAD_9(M) QZ_GEN_HEAD_8(M) QZ_GEN_PARAMETER(M, 8) a9,
#define QZ_GEN_HEAD_10(M) QZ_GEN_HEAD_9(M) QZ_GEN_PARAMETER(M, 9) a10,
#define QZ_GEN_HEAD_11(M) QZ_GEN_HEAD_10(M) QZ_GEN_PARAMETER(M, 10) a11,
#define QZ_GEN_HEAD_12(M) QZ_GEN_HEAD_11(M) QZ_GEN_PARAMETER(M, 11) a12,
#define QZ_GEN_HEAD_13(M) QZ_GEN_HEAD_12(M) QZ_GEN_PARAMETER(M, 12) a13,
#define QZ_GEN_HEAD_14(M) QZ_GEN_HEAD_13(M) QZ_GEN_PARAMETER(M, 13) a14,
#define QZ_GEN_HEAD_15(M) QZ_GEN_HEAD_14(M) QZ_GEN_PARAMETER(M, 14) a15,
#define QZ_GEN_HEAD_16(M) QZ_GEN_HEAD_15(M) QZ_GEN_PARAMETER(M, 15) a16,
// `P a1, P a2, ...`: the whole parameter list.
#define QZ_GEN_LIST_0(M)
#define QZ_GEN_LIST_1(M) QZ_GEN_PARAMETER(M, 0) a1
#define QZ_GEN_LIST_2(M) QZ_GEN_LIST_1(M), QZ_GEN_PARAMETER(M, 1) a2
#define QZ_GEN_LIST_3(M) QZ_GEN_LIST_2(M), QZ_GEN_PARAMETER(M, 2) a3
#define QZ_GEN_LIST_4(M) QZ_GEN_LIST_3(M), QZ_GEN_PARAMETER(M, 3) a4
#define QZ_GEN_LIST_5(M) QZ_GEN_LIST_4(M), QZ_GEN_PARAMETER(M, 4) a5
#define QZ_GEN_LIST_6(M) QZ_GEN_LIST_5(M), QZ_GEN_PARAMETER(M, 5) a6
#define QZ_GEN_LIST_7(M) QZ_GEN_LIST_6(M), QZ_GEN_PARAMETER(M, 6) a7
#define QZ_GEN_LIST_8(M) QZ_GEN_LIST_7(M), QZ_GEN_PARAMETER(M, 7) a8
#define QZ_GEN_LIST_9(M) QZ_GEN_LIST_8(M), QZ_GEN_PARAMETER(M, 8) a9
#define QZ_GEN_LIST_10(M) QZ_GEN_LIST_9(M), QZ_GEN_PARAMETER(M, 9) a10
#define QZ_GEN_LIST_11(M) QZ_GEN_LIST_10(M), QZ_GEN_PARAMETER(M, 10) a11
#define QZ_GEN_LIST_12(M) QZ_GEN_LIST_11(M), QZ_GEN_PARAMETER(M, 11) a12
#define QZ_GEN_LIST_13(M) QZ_GEN_LIST_12(M), QZ_GEN_PARAMETER(M, 12) a13
#define QZ_GEN_LIST_14(M) QZ_GEN_LIST_13(M), QZ_GEN_PARAMETER(M, 13) a14
#define QZ_GEN_LIST_15(M) QZ_GEN_LIST_14(M), QZ_GEN_PARAMETER(M, 14) a15
#define QZ_GEN_LIST_16(M) QZ_GEN_LIST_15(M), QZ_GEN_PARAMETER(M, 15) a16
// `, a1, a2, ...`: the parameters' names, each after a comma.
#define QZ_GEN_VALUES_0
#define QZ_GEN_VALUES_1 QZ_GEN_VALUES_0, a1
#define QZ_GEN_VALUES_2 QZ_GEN_VALUES_1, a2
#define QZ_GEN_VALUES_3 QZ_GEN_VALUES_2, a3
#define QZ_GEN_VALUES_4 QZ_GEN_VALUES_3, a4
#define QZ_GEN_VALUES_5 QZ_GEN_VALUES_4, a5
#define QZ_GEN_VALUES_6 QZ_GEN_VALUES_5, a6
#define QZ_GEN_VALUES_7 QZ_GEN_VALUES_6, a7
#define QZ_GEN_VALUES_8 QZ_GEN_VALUES_7, a8
#define QZ_GEN_VALUES_9 QZ_GEN_VALUES_8, a9
#define QZ_GEN_VALUES_10 QZ_GEN_VALUES_9, a10
#define QZ_GEN_VALUES_11 QZ_GEN_VALUES_10, a11
#define QZ_GEN_VALUES_12 QZ_GEN_VALUES_11, a12
#define QZ_GEN_VALUES_13 QZ_GEN_VALUES_12, a13
#define QZ_GEN_VALUES_14 QZ_GEN_VALUES_13, a14
#define QZ_GEN_VALUES_15 QZ_GEN_VALUES_14, a15
#define QZ_GEN_VALUES_16 QZ_GEN_VALUES_15, a16
