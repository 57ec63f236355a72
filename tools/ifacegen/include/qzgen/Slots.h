#pragma once

// The manager-side slots of a generated class, one line each: an operation's slot takes its
// call (`Call<<Op>Record>`), an attribute's slots its sign-in and sign-out (signIn<Cap>,
// signOut<Cap>: Cap is the attribute's name with its first letter raised). The generated
// class names the slot; the body is one call of what the class (or its base) provides.

// The test support's fake server: every call, sign-in and sign-out is written down.
#define QZ_GEN_FAKE_OPERATION(Op) \
    void Op(Call<Op##Record> call) override { received<Op##Operation>(call); } \
    static_assert(true, "")
#define QZ_GEN_FAKE_ATTRIBUTE(Name, Cap) \
    void signIn##Cap(Registration<Name##Record> registration) override { \
        signedIn<Name##Attribute>(registration); \
    } \
    void signOut##Cap(Name##Record* record) override { signedOut<Name##Attribute>(record); } \
    static_assert(true, "")

// A controller base: an operation not served is logged and answered not processed; an
// attribute's state (value and registrations) is kept in a comm::AttributeState.
#define QZ_GEN_NOT_SERVED(Op) \
    void Op(Call<Op##Record> call) override { notServed(call, #Op); } \
    static_assert(true, "")
#define QZ_GEN_ATTRIBUTE_STATE(Name, Cap) \
public: \
    void signIn##Cap(Registration<Name##Record> registration) override { \
        m_##Name.signIn(registration); \
    } \
    void signOut##Cap(Name##Record* record) override { m_##Name.signOut(record); } \
\
protected: \
    qz::comm::AttributeState<Name##Record>& attribute##Name() { return m_##Name; } \
    const qz::comm::AttributeState<Name##Record>& attribute##Name() const { return m_##Name; } \
    /* Stores the value and hands it to every registration. */ \
    void setAttribute##Name(const Name##Record::status_type& value) { m_##Name.setValue(value); } \
\
private: \
    qz::comm::AttributeState<Name##Record> m_##Name

// An attribute without state: a sign-in is never answered and no value is kept, but the
// registration is held until its sign-out closes it, since the subscriber frees it only then
// (a JSON peer's subscription would otherwise never be released).
#define QZ_GEN_NO_ATTRIBUTE_STATE(Name, Cap) \
public: \
    void signIn##Cap(Registration<Name##Record> registration) override { \
        m_##Name.signIn(registration, false); \
    } \
    void signOut##Cap(Name##Record* record) override { m_##Name.signOut(record); } \
\
private: \
    qz::comm::AttributeState<Name##Record> m_##Name

// A proxy's forwarding: every slot handed with its tag to the proxy class (self()).
#define QZ_GEN_FORWARD_OPERATION(Op) \
    void Op(Call<Op##Record> call) override { self().template forwardCall<Op##Operation>(call); } \
    static_assert(true, "")
#define QZ_GEN_FORWARD_ATTRIBUTE(Name, Cap) \
    void signIn##Cap(Registration<Name##Record> registration) override { \
        self().template forwardSignIn<Name##Attribute>(registration); \
    } \
    void signOut##Cap(Name##Record* record) override { \
        self().template forwardSignOut<Name##Attribute>(record); \
    } \
    static_assert(true, "")
