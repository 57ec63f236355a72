// The form-based address input of the location input controller: categories, the speller and
// the engine's content updates, then the address element lists, selection and undo.

#include "locationinput/BLLocationInputController.h"

#include "common/LogPrivacy.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <cstdlib>

namespace bl {
namespace mgr {
namespace locationinput {

namespace {
namespace navigation = ::qz::iface::mgr::com::quellor::navigation;
using Category = BLLocationInputController::AddressCategory;

// Maps the engine's numeric selection criteria to names, read through criterionName and
// criterionLabel. The map is a function-local static, built on the first call and shared from then
// on. The codes have gaps: 181 has no entry, so criterionLabel prints it as its number. A code
// added here gains a name and nothing more; which category it belongs to, which address field it
// fills and whether the HMI can select it are decided in the separate switches further down.
const std::map<std::uint16_t, const char*>& criterionNames() {
    static const std::map<std::uint16_t, const char*> names = {
        {160, "LATITUDE"},    {161, "LONGITUDE"},   {166, "COUNTRY"},
        {167, "STATE"},       {168, "CITY"},        {169, "ZIPCODE"},
        {170, "STREET"},      {171, "HOUSENUMBER"}, {172, "CROSSING"},
        {173, "DISTRICT"},    {174, "PHONENUMBER"}, {175, "POINAME"},
        {176, "TOWNCENTER"},  {177, "LOCATION_INPUT InternalData_LocationId"},
        {178, "TOWN"},        {179, "LOT_NUMBER"},  {180, "ROOM_NUMBER"},
        {182, "PLACE_REFINEMENT"}, {192, "NOT_STARTED"}, {193, "SEARCHING"},
        {194, "FINISHED"},    {1000, "CITY_SUB_DISTRICT"}, {1001, "CITY_BLOCK"},
        {1002, "UPDATEREGIONID"}, {1003, "NAMEDOBJECTID"}, {1004, "STREET_REFINEMENT"},
        {1005, "ISO_COUNTRY_CODE"}, {1006, "ISO_LANGUAGE_CODE"}, {1007, "ISO_SCRIPT_CODE"},
        {1008, "NAMEDOBJECT XREF_ID"}, {1009, "ISO_SUB_COUNTRY_CODE"}, {1010, "AZA"},
        {1011, "GAIKU"},      {1012, "TIBAN"},      {1013, "EDBAN"},
        {1014, "ABBREVIATION"}};
    return names;
}

}  // namespace

// Categories without a case, such as HOUSE_NUMBER_AZA to HOUSE_NUMBER_EDBAN, give an empty string
// rather than null, so the result can go straight into a "%s" format. The literals have static
// lifetime and need no copy.
const char* BLLocationInputController::categoryName(Category category) {
    switch (category) {
        case Category::COUNTRY: return "COUNTRY";
        case Category::STATE: return "STATE";
        case Category::CITY: return "CITY";
        case Category::STREET: return "STREET";
        case Category::HOUSE_NUMBER: return "HOUSE_NUMBER";
        case Category::CROSS_STREET: return "CROSS_STREET";
        case Category::AMBIGUITY_RESOLUTION: return "AMBIGUITY_RESOLUTION";
        case Category::PREFECTURE: return "PREFECTURE";
        case Category::CITY_TOWN_OR_WARD: return "CITY_TOWN_OR_WARD";
        case Category::WARD: return "WARD";
        case Category::TOWN: return "TOWN";
        default: return "";
    }
}

namespace {

// The pointer form of boost::get returns null instead of throwing when the variant holds another
// type, so callers test the result before reading it. The pointer refers into the element and is
// valid only as long as that element lives unchanged.
const std::string* textOf(const engine::AddressElement& element) {
    return boost::get<std::string>(&element.value);
}

// A value that is no double gives 0.0. Zero counts as "no coordinate" later on:
// generateFormBasedAddressInputInfo marks the coordinate valid only if latitude and longitude both
// differ from zero.
double degreesOf(const engine::AddressElement& element) {
    const double* value = boost::get<double>(&element.value);
    return value != nullptr ? *value : 0.0;
}

bool contains(const engine::SelectionCriteria& codes, std::uint16_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The characters getListOffsets is asked about for locales other than "jpn"; kJapaneseLetters
// takes its place there. The answer comes back in onCharacterOffsetsInResultList.
const char* const kLatinLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The half-width katakana letters the engine is asked about and their hiragana, letter for
// letter (three UTF-8 bytes each).
#define QZ_HALF_WIDTH_KANA "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ"
const char* const kHalfWidthKana = QZ_HALF_WIDTH_KANA;
// Paired with kHalfWidthKana by position, 46 letters in each: the letter at byte 0, ｱ, belongs to
// あ, the one at byte 3, ｲ, to い. A letter inserted into one string has to go into the other at the
// same place, otherwise the pairs behind it shift.
const char* const kHiragana = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん";
// The kana come from a macro because adjacent string literals can be joined by the compiler while
// a const char* cannot. The digits are asked about as well and are later folded into the single
// "0" entry of the letter index.
const char* const kJapaneseLetters = QZ_HALF_WIDTH_KANA "0123456789";
#undef QZ_HALF_WIDTH_KANA

const std::map<std::string, std::string>& halfWidthKanaTable() {
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> built;
        const std::string keys = kHalfWidthKana;
        const std::string values = kHiragana;
        // Steps by the three bytes of one letter. Both lengths are tested, so strings of unequal
        // length would shorten the table instead of pairing a letter with a partial one.
        for (std::size_t at = 0; at + 3 <= keys.size() && at + 3 <= values.size(); at += 3) {
            built[keys.substr(at, 3)] = values.substr(at, 3);
        }
        return built;
    }();
    return table;
}

// The UTF-8 forms of U+FF66 and U+FF9D as big-endian numbers: the half-width katakana letters.
const std::uint32_t kFirstHalfWidthKana = 0xEFBDA6;
// The range between the two bounds is wider than the table: U+FF67 to U+FF70, the small kana and
// the long vowel mark, lie inside it but have no pair above. Such a letter passes the range test
// and is then dropped because its conversion yields an empty string.
const std::uint32_t kLastHalfWidthKana = 0xEFBE9D;
// Start value for the smallest offset of a single-byte character in
// onCharacterOffsetsInResultList. If a Japanese list has no such character, this value is what
// goes out as the index of the "0" entry.
const std::uint32_t kNoDigitOffset = 255;
// The Japanese prefectures: the sorted head of the prefecture list and its largest window.
const std::uint32_t kPrefectureCount = 47;
}  // namespace

// The key must be exactly one letter in its three UTF-8 bytes. An unknown letter gives an empty
// string, which the caller takes as the sign to leave the entry out of the letter index.
std::string BLLocationInputController::halfWidthKatakanaToHiragana(const std::string& character) const {
    const auto& table = halfWidthKanaTable();
    const auto it = table.find(character);
    if (it != table.end()) return it->second;
    m_logContext.error("error illegal character: unknown half-width katagana");
    return std::string();
}

// Returns an empty string, not null, for an unknown code; criterionLabel relies on this when it
// looks at the first character.
const char* BLLocationInputController::criterionName(std::uint16_t code) {
    const auto it = criterionNames().find(code);
    return it != criterionNames().end() ? it->second : "";
}

// Gives a printable label for known and unknown codes alike: 168 becomes "CITY", while 181, which
// has no name, becomes "181".
std::string BLLocationInputController::criterionLabel(std::uint16_t code) {
    const char* name = criterionName(code);
    return *name != '\0' ? std::string(name) : std::to_string(code);
}

// Describes an element for the log without writing out its value: a coordinate goes through
// coordinateKind, a text through sizeOf, and whatever else the element holds becomes "...". An
// element whose variant does not hold the type its code suggests is covered too: a coordinate is
// then treated as 0 and a text as "...".
std::string BLLocationInputController::addressValueText(const engine::AddressElement& element) {
    const std::uint16_t code = element.selectionCriterion;
    if (code == 160 || code == 161) {
        const double* value = boost::get<double>(&element.value);
        return common::coordinateKind(value != nullptr ? *value : 0);
    }
    // The codes whose text is passed to sizeOf. Codes outside this list, among them 177 with its
    // binary data and 1010 to 1013, are logged as "..." even when they hold a string.
    const bool text = (code >= 166 && code <= 176) || code == 178 || code == 179 || code == 180 ||
                      code == 182 || code == 1000 || code == 1001 || (code >= 1004 && code <= 1007) ||
                      code == 1014;
    const std::string* value = textOf(element);
    return text && value != nullptr ? common::sizeOf(*value) : std::string("...");
}

void BLLocationInputController::logAddressList(const engine::AddressList& address) const {
    for (std::size_t i = 0; i < address.size(); ++i) {
        m_logContext.debug("      Address_[%zu]=%s:%s", i,
                           criterionLabel(address[i].selectionCriterion).c_str(),
                           addressValueText(address[i]).c_str());
    }
}

// The category's numeric value is the index into the table, so the table's order is tied to the
// enum's order: value 3 gives 170, value 13 gives 173. Positions 10 to 12 have no criterion and
// give 0, as does a value outside 0 to 13. A change to the enum's numbering has to be repeated
// here, both in the table and in the bound.
std::uint16_t BLLocationInputController::criterionOfCategory(AddressCategory category) {
    static const std::uint16_t codes[] = {166, 167, 168, 170,  171,  1010, 1011,
                                          1012, 1013, 172, 0,   0,    0,    173};
    const auto position = static_cast<std::int32_t>(category);
    return position >= 0 && position <= 13 ? codes[position] : 0;
}

// The way back from criterion to category. When it returns false the output is left unwritten, so
// a caller must test the result before reading the category. Code 169, for example, has a name but
// no category.
bool BLLocationInputController::categoryOfCriterion(std::uint16_t code, AddressCategory& category) {
    switch (code) {
        case 166: category = Category::COUNTRY; return true;
        case 167: category = Category::STATE; return true;
        case 168: category = Category::CITY; return true;
        case 170: category = Category::STREET; return true;
        case 171: category = Category::HOUSE_NUMBER; return true;
        case 172: category = Category::CROSS_STREET; return true;
        case 173: category = Category::WARD; return true;
        case 1010: category = Category::HOUSE_NUMBER_AZA; return true;
        case 1011: category = Category::HOUSE_NUMBER_GAIKU; return true;
        case 1012: category = Category::HOUSE_NUMBER_TIBAN; return true;
        case 1013: category = Category::HOUSE_NUMBER_EDBAN; return true;
        default: return false;
    }
}

// -- Form-based input and speller ----------------------------------------------------------

void BLLocationInputController::StartFormBasedAddressInput(
    Call<StartFormBasedAddressInputRecord> call) {
    // Brings the form input to its starting point. With an input handle already open, the old
    // context is dropped and the current address is set in the engine again; without one, a handle
    // is requested first. Either way the visible result comes later through the engine's
    // callbacks, and the call's success says only that the request was accepted.
    const auto& arg = call->m_Argument;
    m_logContext.debug(
        "<- MW StartFormBasedAddressInput (context.hmiContext:%d, context.appId:%d, "
        "context.inputInstanceNumber:%u, resetContents:%d)",
        static_cast<int>(arg.context.hmiContext), static_cast<int>(arg.context.appId),
        static_cast<unsigned>(arg.context.inputInstanceNumber), arg.resetContents ? 1 : 0);
    // Without a session or a service nothing can be sent to the engine, so the call fails here,
    // before the context is touched.
    if (m_sessionHandle == 0 || m_locationInputService == nullptr) {
        m_logContext.error(" no valid SessionHandle");
        qz::comm::failCall(call);
        return;
    }
    const std::uint8_t handle = formBasedHandle();
    if (handle != 0) {
        resetInputContext();
        m_logContext.debug(" set current address in PL");
        m_logContext.debug("-> [PL:SetAddress] (SH=%u, LIH=%u, ...)", m_sessionHandle, handle);
        // resetInputContext leaves m_currentAddressList alone, so the form starts again from the
        // address last held there and not from an empty one. The engine answers with
        // onContentUpdated, which fills the members that were just cleared.
        m_locationInputService->setAddress(m_sessionHandle, handle, m_currentAddressList, nullptr);
        cleanInputHistory();
    } else {
        m_logContext.debug(" requesting LocationInputHandle for BL instance %d from PL",
                           INSTANCE_FORM_BASED);
        m_logContext.debug("-> [PL:CreateLocationInput] (SH=%u)", m_sessionHandle);
        // The ticket is the instance number itself, cast to the pointer type. It refers to no
        // object, so it must not be dereferenced or freed; it can only be compared or cast back.
        m_locationInputService->createLocationInput(
            m_sessionHandle,
            reinterpret_cast<Ticket>(static_cast<std::uintptr_t>(INSTANCE_FORM_BASED)));
    }
    qz::comm::succeedCallNoResult(call);
}

void BLLocationInputController::SetFormBasedAddressInputScope(
    Call<SetFormBasedAddressInputScopeRecord> call) {
    // Stores down to which level an address has to be filled before it counts as a valid
    // destination. The limit is read in generateFormBasedAddressInputInfo and stays in force until
    // resetInputContext clears the flag. A restart of the form on an open handle does that, so the
    // scope has to be set after StartFormBasedAddressInput, not before it.
    const AddressCategory scope = call->m_Argument.scope;
    m_logContext.debug("<- MW SetFormBasedAddressInputScope (scope:'%s')", categoryName(scope));
    m_logContext.debug(" setting AddressCategory limit to %s for FormBasedAddressInput",
                       categoryName(scope));
    m_addressCategoryLimit = scope;
    m_addressCategoryLimitSet = true;
    qz::comm::succeedCallNoResult(call);
}

// Tells the engine the criterion held in m_currentSelectionCriterion. Callers set that member
// first, because onCurrentSelectionCriterion compares the engine's answer with it and ignores an
// answer that differs.
void BLLocationInputController::sendSelectionCriterion() {
    const std::string name = criterionLabel(m_currentSelectionCriterion);
    m_logContext.debug(" setting current selection criterion in PL");
    m_logContext.debug(" set current SelCrit %s in PL", name.c_str());
    m_logContext.debug("-> [PL:SetSelectionCriterion] (SH=%u, LIH=%u, SelectionCriterion=%s)",
                       m_sessionHandle, formBasedHandle(), name.c_str());
    if (m_locationInputService != nullptr) {
        m_locationInputService->setSelectionCriterion(m_sessionHandle, formBasedHandle(),
                                                      m_currentSelectionCriterion, nullptr);
    }
}

void BLLocationInputController::SelectAddressCategoryForInput(
    Call<SelectAddressCategoryForInputRecord> call) {
    // Turns the HMI's category into an engine criterion and starts the sequence that ends in an
    // element list: the criterion is sent, the engine confirms it in onCurrentSelectionCriterion,
    // and a pending spell or element request goes on from there. AMBIGUITY_RESOLUTION has no
    // criterion of its own and asks for a window of the list directly.
    const AddressCategory category = call->m_Argument.category;
    const std::uint32_t numFirstMatches = call->m_Argument.numFirstMatches;
    m_logContext.debug("<- MW SelectAddressCategoryForInput (category:'%s' numFirstMatches:%u')",
                       categoryName(category), numFirstMatches);
    if (m_sessionHandle == 0 || m_locationInputService == nullptr) {
        m_logContext.error(" no valid SessionHandle");
        qz::comm::failCall(call);
        return;
    }
    if (formBasedHandle() == 0) {
        m_logContext.error(" no valid LocationInputHandle for BL instance %d", INSTANCE_FORM_BASED);
    }
    switch (category) {
        case Category::COUNTRY:
        case Category::STATE:
        case Category::CITY:
        case Category::STREET:
        case Category::HOUSE_NUMBER:
        case Category::CROSS_STREET:
        case Category::WARD: {
            m_logContext.debug(" address category %s has been set", categoryName(category));
            // The engine takes 16-bit window sizes. The limit is applied before the cast, since a
            // plain cast would wrap: 70000 becomes 65535 here, not 4464.
            m_maxWindowSize = static_cast<std::uint16_t>(std::min<std::uint32_t>(numFirstMatches, 0xFFFF));
            m_logContext.debug(" selecting mapped selection criterion %s",
                               criterionLabel(criterionOfCategory(category)).c_str());
            bool found = false;
            // The category is looked up among the criteria the engine currently offers, not just
            // in the table, so a level that cannot be entered now is not sent. With 167 and 168 on
            // offer, CITY picks 168. The && order matters: mapped holds a value only when
            // categoryOfCriterion has returned true.
            for (std::uint16_t code : m_availableSelectionCriteria) {
                AddressCategory mapped;
                if (categoryOfCriterion(code, mapped) && mapped == category) {
                    m_currentSelectionCriterion = code;
                    m_logContext.debug(" current selection criterion %s", criterionLabel(code).c_str());
                    sendSelectionCriterion();
                    found = true;
                    break;
                }
            }
            // The category is not on offer in the current context, so no engine answer will
            // follow. An empty list is published instead, which keeps the HMI from waiting or from
            // showing the previous level's elements.
            if (!found) {
                AddressElementsRecord::status_type empty;
                setAttributeAddressElements(empty);
            }
            break;
        }
        case Category::AMBIGUITY_RESOLUTION:
            m_logContext.debug(" address category AMBIGUITY_RESOLUTION has been set");
            // The candidates already exist in the engine from the spell search, and
            // onSearchResultList has set the start index to 0. The request therefore skips the
            // criterion step and goes straight to the list window.
            m_numElementsRequestAddressElements = numFirstMatches;
            m_logContext.debug(" getting address elements");
            requestAddressElementWindow();
            break;
        default:
            m_logContext.warn(" unsupported category");
            break;
    }
    qz::comm::succeedCallNoResult(call);
}

void BLLocationInputController::SetAddressSpellerString(
    Call<SetAddressSpellerStringRecord> call) {
    // The HMI sends the whole speller text each time, but the engine is fed single inputs. This
    // method works out the difference to the previous text and then starts the chain:
    // requestSpell, onSpellResult, search, onSearchResultList. The last of these publishes the
    // matches and ends the validity of the speller string.
    const std::string& text = call->m_Argument.spellerString;
    const std::uint32_t numFirstMatches = call->m_Argument.numFirstMatches;
    m_logContext.debug("<- MW SetAddressSpellerString: spellerString '%s' numFirstMatches: %u",
                       common::sizeOf(text).c_str(), numFirstMatches);
    if (m_sessionHandle == 0 || m_locationInputService == nullptr) {
        m_logContext.error(" no valid SessionHandle");
        qz::comm::failCall(call);
        return;
    }
    if (formBasedHandle() == 0) {
        m_logContext.error(" no valid LocationInputHandle for BL instance %d", INSTANCE_FORM_BASED);
        qz::comm::succeedCallNoResult(call);
        return;
    }
    std::string input;
    // The flag means that the list in the engine came from the previous speller input, so the new
    // text can be expressed as a step from the old one. From "12" to "123" sends "3"; from "12"
    // back to "1" sends a backspace. Without the flag there is no earlier text to compare with and
    // the text is sent as it is.
    if (m_resultListSpellRelated) {
        if (text.empty()) {
            m_logContext.debug(" empty speller string has been set, but the previous result list is spell-related");
            // Control characters such as this one and "\b" are no digits, so requestSpell cannot
            // widen them and passes them on unchanged, which is what is needed here.
            input = "\r";
        } else if (text.size() > m_spellerString.size()) {
            input = text.substr(text.size() - 1);
            m_logContext.debug(" adding character '%s' to speller string", common::sizeOf(input).c_str());
        } else if (text.size() < m_spellerString.size()) {
            m_logContext.debug(" deleting last character");
            input = "\b";
        } else {
            m_logContext.warn(" speller string of same length has been set again");
            // The text cannot be empty at this point, because the first branch has taken that
            // case; size() - 1 therefore does not wrap around.
            input = text.substr(text.size() - 1);
        }
    } else if (text.size() == 1) {
        m_logContext.debug(" adding first character");
        input = text;
    } else {
        m_logContext.warn(" unexpected length (%zu) of spellerString: expected one character",
                          text.size());
        m_logContext.debug(" adding all characters");
        // Covers a text set in one go as well as an empty one. Both are passed on whole, since no
        // previous spell list exists to which a single step could apply.
        input = text;
    }
    // The new text replaces the old one only after the comparison above, which needs the previous
    // length. The valid flag must be set before the engine's answer arrives: onSpellResult starts
    // no search without it.
    m_spellerString = text;
    m_spellerStringValid = true;
    m_maxWindowSize = static_cast<std::uint16_t>(std::min<std::uint32_t>(numFirstMatches, 0xFFFF));
    m_logContext.debug(" sending 'empty' AddressSpellerInfo (no NVC), while the search is ongoing");
    // Clears the matches of the previous text on the HMI, so that they are not taken for the new
    // text's result while the search runs. The real values follow from onSearchResultList.
    publishSpellerInfo("", "", 0);
    m_logContext.debug(" the speller string has been set, starting sequence for spell result and search result list");
    requestSpell(input);
    qz::comm::succeedCallNoResult(call);
}

// Replaces digits and "-" with their full-width forms, all or nothing: a single character of
// another kind leaves the text untouched and returns false. An empty text returns true and stays
// empty. The loop still runs to the end after a failure, so each character that does not convert
// is logged.
bool BLLocationInputController::convertToFullWidthDigits(std::string& text) const {
    std::string wide;
    bool ok = true;
    for (const char byte : text) {
        std::uint32_t code = 0xFF1F;  // FULLWIDTH QUESTION MARK in place of what does not convert
        if (byte == '-') {
            code = 0xFF0D;
        } else if (byte >= '0' && byte <= '9') {
            // The full-width digits lie a fixed distance above the ASCII ones: "5" is 0x35, plus
            // 0xFEE0 gives 0xFF15.
            code = static_cast<std::uint32_t>(byte) + 0xFEE0;
        } else {
            m_logContext.error("error illegal character not '-' or '0'~'9')");
            ok = false;
        }
        // U+FF00 to U+FF3F: EF BC and the low six bits.
        wide += '\xEF';
        wide += '\xBC';
        // The third byte carries the low six bits with the continuation mark: 0xFF15 leaves 0x15,
        // which becomes 0x95, so "5" is written as EF BC 95. The two fixed bytes before it hold
        // for U+FF00 to U+FF3F, and the codes used here lie within that range.
        wide += static_cast<char>((code & 0x3F) | 0x80);
    }
    // The converted string is taken over only when it is complete. The question marks put in for
    // other characters are thus dropped together with it and do not reach the engine.
    if (ok && !text.empty()) text = wide;
    return ok;
}

// Sends one speller input to the engine in the width it expects for digits. A failed conversion
// does not stop the request, as letters and the control characters from SetAddressSpellerString
// pass through here too. The window size is the one the HMI asked for last; the answer comes in
// onSpellResult.
void BLLocationInputController::requestSpell(const std::string& text) {
    std::string converted = text;
    m_logContext.debug(" converting speller string '%s' to fullwidth", common::sizeOf(text).c_str());
    if (!convertToFullWidthDigits(converted)) {
        // The text goes to the engine as it is.
        m_logContext.error(" unexpected characters in speller string, could not convert to fullwidth");
    }
    m_logContext.debug(" requesting spell result for input string '%s'",
                       common::sizeOf(converted).c_str());
    m_logContext.debug("-> [PL:Spell] (SH=%u, LIH=%u, InputString='%s', MaxWindowSize=%u)",
                       m_sessionHandle, formBasedHandle(), common::sizeOf(converted).c_str(),
                       m_maxWindowSize);
    if (m_locationInputService != nullptr) {
        m_locationInputService->spell(m_sessionHandle, formBasedHandle(), converted,
                                      m_maxWindowSize, nullptr);
    }
}

// Second step of the speller sequence. The result is kept in members and not published at once,
// because the number of matches is not known yet; onSearchResultList sends it together with that
// number. The search uses the engine's unique string, not the text the user typed.
void BLLocationInputController::onSpellResult(engine::LocationInputHandle handle,
                                              const std::string& uniqueString,
                                              const std::string& validCharacters,
                                              bool fullMatch) {
    m_logContext.debug("<- PL onSpellResult (LIH=%u, UniqueString='%s', ValidCharacters='%s', Fullmatch=%d)",
                       handle, common::sizeOf(uniqueString).c_str(), validCharacters.c_str(),
                       fullMatch ? 1 : 0);
    m_spellUniqueString = uniqueString;
    m_spellValidCharacters = validCharacters;
    m_spellFullMatch = fullMatch;
    // The string may have been invalidated since the request went out, for example by
    // onContentUpdated after a selection. The result then belongs to a context already left, and a
    // search for it would replace the new list.
    if (!m_spellerStringValid) {
        m_logContext.debug(" speller string is invalid");
        return;
    }
    m_logContext.debug(" request search result list for unique string of spell result '%s'",
                       common::sizeOf(uniqueString).c_str());
    m_logContext.debug("-> [PL:Search] (SH=%u, LIH=%u, InputString='%s', MaxWindowSize=%u)",
                       m_sessionHandle, formBasedHandle(), common::sizeOf(uniqueString).c_str(),
                       m_maxWindowSize);
    if (m_locationInputService != nullptr) {
        m_locationInputService->search(m_sessionHandle, formBasedHandle(), uniqueString,
                                       m_maxWindowSize, nullptr);
    }
}

// One element of an engine address into the location; elements of no location field are
// logged and dropped.
void BLLocationInputController::setAddressElement(common::BLLocation& location,
                                                  const engine::AddressElement& element) {
    // An element without text gives an empty string, so a text field is then written empty, not
    // left at its earlier value. onContentUpdated starts from a fresh BLLocation, and the elements
    // fill it one after the other.
    const std::string* text = textOf(element);
    const std::string value = text != nullptr ? *text : std::string();
    switch (element.selectionCriterion) {
        case 160: location.setLatitude(degreesOf(element)); break;
        case 161: location.setLongitude(degreesOf(element)); break;
        case 166: location.setCountry(value); break;
        case 167: location.setState(value); break;
        case 168: location.setCity(value); break;
        case 169: location.setZipcode(value); break;
        case 170: location.setStreet(value); break;
        case 171: location.setHouseNumber(value); break;
        case 172: location.setCrossStreet(value); break;
        case 173: location.setDistrict(value); break;
        // The binary location data. If the variant holds another type the field is not written at
        // all, unlike the text fields above.
        case 177: {
            const auto* bytes = boost::get<::qz::sdk::com::quellor::pellium::Bytes>(&element.value);
            if (bytes != nullptr) location.setLocationData(bytes->data(), bytes->size());
            break;
        }
        case 1010: location.setAza(value); break;
        case 1011: location.setGaiku(value); break;
        case 1012: location.setTiban(value); break;
        case 1013: location.setEdban(value); break;
        default:
            m_logContext.warn("  Address_:%s will be discarded",
                              criterionLabel(element.selectionCriterion).c_str());
            break;
    }
}

// The engine's answer to a set address or a selection, and the place where the form's state is
// replaced: the criteria on offer, the address, its history and the location built from it. The
// results of the level just left are invalidated, the new state is published, and an element
// request that is still open is carried on.
void BLLocationInputController::onContentUpdated(engine::LocationInputHandle handle, bool guidable,
                                                 const engine::SelectionCriteria& available,
                                                 const engine::AddressList& address) {
    m_logContext.debug(
        "<- PL onContentUpdated (LIH=%u, Guidable=%d, AvailableSelectionCriteria.size=%zu, "
        "AddressList.size=%zu)",
        handle, guidable ? 1 : 0, available.size(), address.size());
    // Several input instances share this callback and are told apart by handle. A non-zero handle
    // that is not the form's goes to the location details or the address from coordinates, if it
    // is theirs, and in no case touches the form's members below. While the form has no handle
    // yet, each non-zero handle takes this path.
    if (handle != 0 && handle != formBasedHandle()) {
        if (handle == handleOf(INSTANCE_LOCATION_DETAILS)) {
            onLocationDetailsContent(guidable, address);
        } else if (handle == handleOf(INSTANCE_ADDRESS_FROM_COORDINATES)) {
            onAddressFromCoordinatesContent(address);
        } else {
            // The engine tells every listener: the speech dialogue's context, made at every
            // start, is another client's, no fault.
            m_logContext.debug(" unknown LocationInputHandle");
        }
        return;
    }
    // A zero handle names no input instance. It needs a test of its own because the one above lets
    // it through.
    if (handle == 0) {
        m_logContext.warn(" unknown LocationInputHandle");
        return;
    }
    // The engine has answered a selection; a search still pending keeps the time-out running.
    if (m_numElementsRequestAddressElements == 0) stopSearchTimer();
    for (std::size_t i = 0; i < available.size(); ++i) {
        m_logContext.debug("   AvailableSelectionCriteria[%zu]=%s", i,
                           criterionLabel(available[i]).c_str());
    }
    logAddressList(address);
    // These members have to be in place before the info is generated below, because the selectable
    // flags and the validity are derived from them.
    m_guidable = guidable;
    m_availableSelectionCriteria = available;
    m_currentAddressList = address;
    // An empty address is no step the user could return to, so it does not enter the history.
    // UndoLastAddressInputStep counts on the newest entry being the address now shown.
    if (!address.empty()) {
        m_logContext.debug(" adding current input context to input history");
        m_AddressListHistory.push_back(address);
        m_logContext.debug("  m_AddressListHistory.size=%zu", m_AddressListHistory.size());
    }
    // The three flags tie speller and search texts to the list of the previous level. Left set,
    // they would make the next speller input count as a continuation, or make
    // requestAddressElementWindow search the new level with the old text.
    if (m_resultListSpellRelated) {
        m_logContext.debug(" spell-related marking of result list will be invalidated");
        m_resultListSpellRelated = false;
    }
    if (m_spellerStringValid) {
        m_logContext.debug(" speller string will be invalidated");
        m_spellerStringValid = false;
    }
    if (m_searchStringValid) {
        m_logContext.debug(" search string will be invalidated");
        m_searchStringValid = false;
    }
    // Starts from an empty location, so fields the new address does not have, such as a street
    // after the city was changed, do not survive from the old one.
    m_currentAddress = common::BLLocation();
    for (const engine::AddressElement& element : address) setAddressElement(m_currentAddress, element);
    AddressInputInfo info;
    generateFormBasedAddressInputInfo(info, false);
    publishFormBasedAddressInputInfo(info);
    // A non-zero count means that RequestAddressElements still waits for its list. The address it
    // depended on has now arrived, so the next criterion can be chosen; the engine's confirmation
    // then leads to the actual element request.
    if (m_numElementsRequestAddressElements != 0) {
        m_logContext.debug(" updating current input context (due to open HMI/MW request for address elements)");
        selectNextSelectionCriterion();
    }
}

// Derives the HMI's view of the address from m_currentAddress and the available criteria: first
// the current values, then what can be selected next, then whether the address is a valid
// destination. It writes into the caller's record and sets flags without clearing them, so it
// should be given a new one. With ambiguity set, only the values and the ambiguity flag are filled
// in.
void BLLocationInputController::generateFormBasedAddressInputInfo(AddressInputInfo& info,
                                                                  bool ambiguity) {
    m_logContext.debug(" generating FormBasedAddressInputInfo for HMI");
    info.currentCountry = m_currentAddress.getCountryString();
    // An address without a country selects the prefecture form. The state then fills the
    // prefecture, the city fills city/town/ward and the district fills the ward, while the state,
    // city and country fields of the other form stay unfilled.
    const bool countryForm = !info.currentCountry.empty();
    if (countryForm) {
        info.currentState = m_currentAddress.getStateString();
        info.currentCity = m_currentAddress.getCityString();
        info.currentHouseNumber = m_currentAddress.getHouseNumberString();
    } else {
        info.currentPrefecture = m_currentAddress.getStateString();
        // With no prefecture in the address yet, the code of the current sub-country is offered in
        // its place. Only codes that begin with "JP-" count.
        if (info.currentPrefecture.empty()) {
            m_logContext.debug("<-> BL getCurrentSubcountry()");
            const std::string code = currentSubcountry();
            if (code.compare(0, 3, "JP-") == 0) {
                // Skips the three characters of the prefix: "JP-13" gives 13. If nothing numeric
                // follows, atoi gives 0.
                info.currentPrefectureSubCC =
                    static_cast<std::uint64_t>(std::atoi(code.c_str() + 3));
                m_logContext.debug("  m_currentPrefectureSubCC: %llu",
                                   static_cast<unsigned long long>(info.currentPrefectureSubCC));
            }
        }
        info.currentCityTownOrWard = m_currentAddress.getCityString();
        info.currentWard = m_currentAddress.getDistrictString();
        info.currentHouseNumberAza = m_currentAddress.getAzaString();
        info.currentHouseNumberGaiku = m_currentAddress.getGaikuString();
        info.currentHouseNumberTiban = m_currentAddress.getTibanString();
        info.currentHouseNumberEdban = m_currentAddress.getEdbanString();
    }
    info.currentStreet = m_currentAddress.getStreetString();
    info.currentCrossStreet = m_currentAddress.getCrossStreetString();
    info.currentCoordinate.latitude = m_currentAddress.getLatitude();
    info.currentCoordinate.longitude = m_currentAddress.getLongitude();
    // Both parts must differ from zero, as 0.0 is also what degreesOf returns for an element
    // without a number. The validity of the destination below depends on this flag.
    info.currentCoordinateValid =
        info.currentCoordinate.latitude != 0 && info.currentCoordinate.longitude != 0;

    // In the prefecture form an empty criteria list means there is no further level to enter, so
    // the coordinate alone decides and the method ends here. In the country form an empty list
    // goes on: the loop then finds nothing to mark, and the last test settles the validity.
    if (m_availableSelectionCriteria.empty() && !countryForm) {
        if (info.currentCoordinateValid) {
            m_logContext.debug(" the destination will be marked as valid");
            info.isValidDestination = true;
        } else {
            m_logContext.error(" no AvailableSelectionCriteria, and no Coordinate (address invalid)");
        }
        return;
    }
    // Several candidates match the speller text, so the user has to choose one first. Returning
    // here leaves the selectable flags and the validity as they are in the caller's record.
    if (ambiguity) {
        m_logContext.debug(" ambiguity resolution will be marked as active");
        info.isAmbiguityResultionRequired = true;
        return;
    }
    // Translates the criteria on offer into flags. Some criteria set flags of both forms, since
    // one engine level can correspond to differently named fields on the HMI. A criterion without
    // a flag is logged and skipped and does not disturb the others.
    for (std::uint16_t code : m_availableSelectionCriteria) {
        switch (code) {
            case 166:
                m_logContext.debug(" the country will be marked as selectable");
                m_logContext.debug(" ...and the prefecture will be marked as selectable (HMI)");
                info.isCountrySelectable = true;
                info.isPrefectureSelectable = true;
                break;
            case 167:
                // The same engine level is a state in one form and a prefecture in the other, so
                // only the flag of the form in use is set here, unlike for 166 above.
                if (countryForm) {
                    m_logContext.debug(" the state will be marked as selectable");
                    info.isStateSelectable = true;
                } else {
                    m_logContext.debug(" the prefecture (state) will be marked as selectable");
                    info.isPrefectureSelectable = true;
                }
                break;
            case 168:
                if (countryForm) {
                    m_logContext.debug(" the city will be marked as selectable");
                    m_logContext.debug(" ...and the city/town/ward will be marked as selectable (HMI)");
                    info.isCitySelectable = true;
                } else {
                    m_logContext.debug(" the city/town/ward will be marked as selectable");
                }
                // Stands outside the branch on purpose of both forms: city/town/ward is selectable
                // whenever the city is, while isCitySelectable is set in the country form only.
                info.isCityTownOrWardSelectable = true;
                break;
            case 170:
                m_logContext.debug(" the street will be marked as selectable");
                m_logContext.debug(" ...and the ward (district) will be marked as selectable (HMI)");
                info.isStreetSelectable = true;
                info.isWardSelectable = true;
                break;
            case 171:
                m_logContext.debug(" the house number  will be marked as selectable");
                info.isHouseNumberSelectable = true;
                break;
            case 172:
                m_logContext.debug(" the cross street will be marked as selectable");
                m_logContext.debug(" ...and the house number will be marked as selectable (HMI)");
                info.isCrossStreetSelectable = true;
                // A cross street on offer also opens the house number on the HMI, even if 171
                // itself is not among the criteria.
                info.isHouseNumberSelectable = true;
                break;
            case 173:
                m_logContext.debug(" the ward (district) will be marked as selectable");
                info.isWardSelectable = true;
                break;
            case 1010:
                m_logContext.debug(" the house number AZA will be marked as selectable");
                info.isHouseNumberAzaSelectable = true;
                break;
            case 1011:
                m_logContext.debug(" the house number Gaiku will be marked as selectable");
                info.isHouseNumberGaikuSelectable = true;
                break;
            case 1012:
                m_logContext.debug(" the house number Tiban will be marked as selectable");
                info.isHouseNumberTibanSelectable = true;
                break;
            case 1013:
                m_logContext.debug(" the house number Edban will be marked as selectable");
                info.isHouseNumberEdbanSelectable = true;
                break;
            default:
                m_logContext.warn(" selection criterion %s is not selectable in HMI (to be implemented, if available in MW interface)",
                                  criterionLabel(code).c_str());
                break;
        }
    }
    // Applies the scope from SetFormBasedAddressInputScope: the address is valid once it has a
    // coordinate and is filled at the level of the limit. With the limit at the city, an address
    // with state and city passes, one with only a state does not.
    if (m_addressCategoryLimitSet && info.currentCoordinateValid) {
        const std::uint16_t limit = criterionOfCategory(m_addressCategoryLimit);
        m_logContext.debug("    address category limit is '%s' to consider for reporting a valid address",
                           categoryName(m_addressCategoryLimit));
        m_logContext.debug("    mapped selection criterion is %s", criterionLabel(limit).c_str());
        // The address's own parts: the info carries them in the prefecture form only.
        const bool anyPart = !m_currentAddress.getAzaString().empty() ||
                             !m_currentAddress.getGaikuString().empty() ||
                             !m_currentAddress.getTibanString().empty() ||
                             !m_currentAddress.getEdbanString().empty();
        // Both helpers write to info through a reference and log which part satisfied the limit.
        // They are used only inside this block, while info and this are certainly alive.
        const auto found = [this, &info](std::uint16_t code) {
            m_logContext.debug("    found %s", criterionLabel(code).c_str());
            info.isValidDestination = true;
        };
        const auto foundPart = [this, &info]() {
            m_logContext.debug("    found %s (or Gaiku %s (or Tiban %s (or Edban %s)", criterionName(1010),
                               criterionName(1011), criterionName(1012), criterionName(1013));
            info.isValidDestination = true;
        };
        // Only the level of the limit itself is examined, not the levels above it. A limit of 0,
        // from a category without a criterion, ends in the default case and validates nothing.
        switch (limit) {
            case 166: if (!info.currentCountry.empty()) found(166); break;
            case 167: if (!m_currentAddress.getStateString().empty()) found(167); break;
            case 168: if (!m_currentAddress.getCityString().empty()) found(168); break;
            case 170:
                // For a street limit the district is accepted in its place, matching the loop
                // above, where criterion 170 opens both the street and the ward.
                if (!info.currentStreet.empty()) {
                    found(170);
                } else if (!m_currentAddress.getDistrictString().empty()) {
                    found(173);
                }
                break;
            case 172: if (!info.currentCrossStreet.empty()) found(172); break;
            case 171:
                // Either a plain house number or one of the four parts is enough, since an address
                // in the prefecture form may carry its number only as Aza, Gaiku, Tiban or Edban.
                if (!m_currentAddress.getHouseNumberString().empty()) {
                    found(171);
                } else if (anyPart) {
                    foundPart();
                }
                break;
            case 1010: case 1011: case 1012: case 1013: if (anyPart) foundPart(); break;
            default: m_logContext.warn("    unsupported address category"); break;
        }
        m_logContext.debug(info.isValidDestination ? " the address will be marked as valid"
                                                   : "    the address will not be marked as valid");
    }
    // In the country form a coordinate is sufficient, whatever the category limit decided above.
    // The limit therefore affects the result only in the prefecture form.
    if (countryForm && info.currentCoordinateValid) {
        m_logContext.debug(" the destination will be marked as valid");
        info.isValidDestination = true;
    }
}

void BLLocationInputController::publishFormBasedAddressInputInfo(const AddressInputInfo& info) {
    using common::sizeOf;
    // Texts are passed through sizeOf and the coordinate through positionKind before they are
    // logged; a field added to the record should be logged the same way.
    m_logContext.debug(" currentCountry='%s' currentState='%s' currentCity='%s' currentDistrict='%s' "
                       "currentStreet='%s' currentHouseNumber='%s' currentCrossStreet='%s'",
                       sizeOf(info.currentCountry).c_str(), sizeOf(info.currentState).c_str(),
                       sizeOf(info.currentCity).c_str(), sizeOf(info.currentDistrict).c_str(),
                       sizeOf(info.currentStreet).c_str(), sizeOf(info.currentHouseNumber).c_str(),
                       sizeOf(info.currentCrossStreet).c_str());
    m_logContext.debug(" isCountrySelectable=%d isStateSelectable=%d isCitySelectable=%d "
                       "isDistrictSelectable=%d isStreetSelectable=%d isHouseNumberSelectable=%d "
                       "isCrossStreetSelectable=%d",
                       info.isCountrySelectable, info.isStateSelectable, info.isCitySelectable,
                       info.isDistrictSelectable, info.isStreetSelectable,
                       info.isHouseNumberSelectable, info.isCrossStreetSelectable);
    m_logContext.debug(" currentPrefecture='%s' currentPrefectureSubCC=%lld currentCityTownOrWard='%s' "
                       "currentWard='%s' currentTown='%s' currentHouseNumberAza='%s' "
                       "currentHouseNumberGaiku='%s' currentHouseNumberTiban='%s' "
                       "currentHouseNumberEdban='%s'",
                       sizeOf(info.currentPrefecture).c_str(),
                       static_cast<long long>(info.currentPrefectureSubCC),
                       sizeOf(info.currentCityTownOrWard).c_str(), sizeOf(info.currentWard).c_str(),
                       sizeOf(info.currentTown).c_str(), sizeOf(info.currentHouseNumberAza).c_str(),
                       sizeOf(info.currentHouseNumberGaiku).c_str(),
                       sizeOf(info.currentHouseNumberTiban).c_str(),
                       sizeOf(info.currentHouseNumberEdban).c_str());
    m_logContext.debug(" isPrefectureSelectable=%d isCityTownOrWardSelectable=%d isWardSelectable=%d "
                       "isTownSelectable=%d isHouseNumberAzaSelectable=%d "
                       "isHouseNumberGaikuSelectable=%d isHouseNumberTibanSelectable=%d "
                       "isHouseNumberEdbanSelectable=%d",
                       info.isPrefectureSelectable, info.isCityTownOrWardSelectable,
                       info.isWardSelectable, info.isTownSelectable, info.isHouseNumberAzaSelectable,
                       info.isHouseNumberGaikuSelectable, info.isHouseNumberTibanSelectable,
                       info.isHouseNumberEdbanSelectable);
    m_logContext.debug(" isHouseNumberCorrectionRequired=%d noHouseNumbersAvailableInSelectedStreet=%d "
                       "isAmbiguityResultionRequired=%d",
                       info.isHouseNumberCorrectionRequired,
                       info.noHouseNumbersAvailableInSelectedStreet, info.isAmbiguityResultionRequired);
    m_logContext.debug(" currentCoordinate=%s currentCoordinateValid=%d isValidDestination=%d",
                       common::positionKind(info.currentCoordinate.latitude,
                                            info.currentCoordinate.longitude),
                       info.currentCoordinateValid, info.isValidDestination);
    m_logContext.debug("-> MW FormBasedAddressInputInfo");
    FormBasedAddressInputInfoRecord::status_type value;
    value.addressInputInfo = info;
    // The record is handed over whole, so each publication replaces all fields of the previous
    // one. A flag that the generator did not set goes out with the record's initial value.
    setAttributeFormBasedAddressInputInfo(value);
}

// Makes sure the current criterion is one the engine offers. False means it already is, and the
// caller may request elements itself. True means the caller has to wait: either a new criterion
// was sent and onCurrentSelectionCriterion continues the work, or nothing is on offer yet. With
// 168 current and 170 and 172 on offer, 170 is taken, sent, and true is returned.
bool BLLocationInputController::selectNextSelectionCriterion() {
    if (contains(m_availableSelectionCriteria, m_currentSelectionCriterion)) {
        m_logContext.debug(" current input context has already been selected");
        return false;
    }
    m_logContext.debug(" current selection criterion needs to be updated");
    if (m_availableSelectionCriteria.empty()) {
        m_logContext.error(" no further options for the next level of the input hierarchy are available, cannot automatically select");
        m_logContext.debug("    the request is stored and will be processed later, in case the creation of an address is ongoing");
        m_logContext.debug("       creation: [PL: -> setAddress and <- onContentUpdated],");
        m_logContext.debug("       broadcast AddressElements to MW after: <-onContentUpdated / <-onCurrentSelectionCriterion / <-onSearchResultList");
        m_logContext.debug(" currentSelectionCriterion=%s remains unchanged, no AvailableSelectionCriteria",
                           criterionLabel(m_currentSelectionCriterion).c_str());
        // Nothing is sent in this case. The request stays recorded in
        // m_numElementsRequestAddressElements, and the next onContentUpdated takes it up again.
        return true;
    }
    m_logContext.debug(" further options (selection criteria) for the next level of the input hierarchy are available");
    // The current criterion is not in the list, as tested at the top, and the list is not empty,
    // so the update takes place here. It must precede the sending, which reads the member.
    if (updateCurrentSelectionCriterion(m_availableSelectionCriteria)) {
        m_logContext.debug(" current selection criterion has been updated");
    }
    sendSelectionCriterion();
    return true;
}

// Takes the first criterion offered, so the order in which the engine lists them determines the
// next input level. Returns whether the value changed. An empty list keeps the old value.
bool BLLocationInputController::updateCurrentSelectionCriterion(
    const engine::SelectionCriteria& codes) {
    m_logContext.debug(" updating current selection criterion %s according to database dependent input hierarchy",
                       criterionLabel(m_currentSelectionCriterion).c_str());
    m_logContext.debug(" BEFORE update: currentSelectionCriterion=%s",
                       criterionLabel(m_currentSelectionCriterion).c_str());
    if (codes.empty()) {
        m_logContext.warn(" no availableSelectionCriteria provided, keeping old currentSelectionCriterion");
        return false;
    }
    if (codes.size() > 1) {
        m_logContext.warn(" more than one availableSelectionCriteria provided, automatically selecting the first one");
    }
    bool changed = false;
    if (codes.front() == m_currentSelectionCriterion) {
        m_logContext.warn(" current selection criterion remains unchanged");
    } else {
        m_currentSelectionCriterion = codes.front();
        changed = true;
    }
    m_logContext.debug(" AFTER update: currentSelectionCriterion=%s",
                       criterionLabel(m_currentSelectionCriterion).c_str());
    return changed;
}

// The engine confirms a criterion, after which lists for that level can be requested. A valid
// speller string has priority over an open element request: its result list is published as
// address elements too, and with a non-zero window it also closes the request.
void BLLocationInputController::onCurrentSelectionCriterion(engine::LocationInputHandle handle,
                                                            std::uint16_t criterion) {
    m_logContext.debug("<- PL onCurrentSelectionCriterion (LIH=%u, SelectionCriterion=%s)", handle,
                       criterionLabel(criterion).c_str());
    if (criterion == 0) {
        m_logContext.warn(" invalid selection criterion");
        return;
    }
    // The answer belongs to a criterion replaced in the meantime. Going on with it would fill the
    // list with elements of the wrong level; the confirmation of the newer criterion does the work
    // instead.
    if (criterion != m_currentSelectionCriterion) {
        m_logContext.warn(" ignore obtained SelCrit (differs from currentSelectionCriterion=%s)",
                          criterionLabel(m_currentSelectionCriterion).c_str());
        return;
    }
    m_logContext.debug(" current SelCrit has been evaluated successfully in PL");
    m_logContext.debug(" invalidating previous result list internally");
    // A total of zero marks the list as not available. requestAddressElementWindow then starts a
    // new search instead of moving the window in the previous level's list.
    m_resultListTotalSize = m_resultListWindowOffset = m_resultListWindowSize = 0;
    if (m_spellerStringValid) {
        m_logContext.debug(" the speller string '%s' is valid, starting sequence for spell result and search result list",
                           common::sizeOf(m_spellerString).c_str());
        // Here the whole stored text is sent, not the last step, because the engine has no spell
        // state yet for the level just selected.
        requestSpell(m_spellerString);
    } else if (m_numElementsRequestAddressElements != 0) {
        m_logContext.debug(" requesting address elements (due to open HMI/MW request for address elements)");
        requestAddressElementWindow();
    } else {
        m_logContext.debug(" no open RequestAddressElements call from MW");
    }
}

// Records the engine's search progress and triggers nothing itself. RequestAddressElements and
// SelectAddressElement set the value back to 0, so a status from an earlier search is not taken
// for the new one.
void BLLocationInputController::onSearchStatus(engine::LocationInputHandle handle,
                                               std::uint16_t status) {
    m_logContext.debug("<- PL onSearchStatus (LIH=%u, StatusValue=%s)", handle,
                       criterionLabel(status).c_str());
    if (status == 0) m_logContext.warn(" unknown search status value");
    m_searchStatus = status;
}

// Forgets everything that belongs to one pass through the form: texts, lists, criteria, history,
// the open request and the category limit. The input handle and m_currentAddressList are kept,
// since StartFormBasedAddressInput sends that address to the engine right afterwards. A new member
// that describes the input context has to be reset here as well.
void BLLocationInputController::resetInputContext() {
    m_logContext.debug(" LocationInputHandle is already available");
    m_logContext.debug(" deleting input context");
    m_currentSelectionCriterion = 0;
    m_spellerString.clear();
    m_spellerStringValid = false;
    m_resultListSpellRelated = false;
    m_searchString.clear();
    m_searchStringValid = false;
    m_currentAddress = common::BLLocation();
    m_resultListLocations.clear();
    m_AddressElementsLocationInfos.locationInfos.clear();
    m_AddressElementsLocationInfos.countOfAllLocations = 0;
    m_availableSelectionCriteria.clear();
    m_resultListTotalSize = m_resultListWindowOffset = m_resultListWindowSize = 0;
    m_guidable = false;
    m_spellUniqueString.clear();
    m_spellValidCharacters.clear();
    m_spellFullMatch = false;
    m_AddressListHistory.clear();
    // Zero means no open request. Otherwise the next onContentUpdated would go on answering a
    // request made before the restart.
    m_numElementsRequestAddressElements = 0;
    // Only the flag is cleared; the stored limit is not read while the flag is false.
    m_addressCategoryLimitSet = false;
}

// Drops the newest history entry around a setAddress. The engine answers that call with
// onContentUpdated, which appends the address again, so without this step it would be in the
// history twice and the next undo would appear to do nothing.
void BLLocationInputController::cleanInputHistory() {
    if (m_AddressListHistory.empty()) {
        m_logContext.error(" cannot clean input history for new address, the input history is empty");
        return;
    }
    m_logContext.debug(" cleaning input history for new address");
    m_AddressListHistory.pop_back();
}

// -- Address element lists ------------------------------------------------------------------

void BLLocationInputController::RequestAddressElements(Call<RequestAddressElementsRecord> call) {
    // Asks for a window of the element list at the current level. The request is stored in two
    // members first, because the list often cannot be fetched at once; the count then also serves
    // as the mark of an open request until a list has been published. Depending on the state, the
    // list is requested now, after the criterion is confirmed, or after a running spell operation.
    const std::uint32_t startIndex = call->m_Argument.startIndex;
    const std::uint32_t numElements = call->m_Argument.numElements;
    m_logContext.debug("<- MW RequestAddressElements (startIndex:%u, numElements:%u)", startIndex,
                       numElements);
    if (m_sessionHandle == 0 || m_locationInputService == nullptr) {
        m_logContext.error(" no valid m_navigationSessionHandle");
        qz::comm::failCall(call);
        return;
    }
    if (formBasedHandle() == 0) {
        m_logContext.error(" no valid LocationInputHandle for BL instance %d", INSTANCE_FORM_BASED);
        qz::comm::succeedCallNoResult(call);
        return;
    }
    // The traces of the previous search are removed before the timer starts, so that a time-out
    // found later refers to this request.
    m_searchStatus = 0;
    m_haveSearchResult = false;
    m_AddressElementsLocationInfos.isSearchTimeOut = false;
    startSearchTimer();
    // Both values are needed before the calls below, as requestAddressElementWindow and the later
    // callbacks read them from the members. A count of 0 would look like no open request.
    m_startIndexRequestAddressElements = startIndex;
    m_numElementsRequestAddressElements = numElements;
    m_logContext.debug(" address element window has been requested");
    if (m_spellerStringValid) {
        // A search started now would get in the way of the spell sequence. onSearchResultList
        // either answers the stored request with the spell result or, if no window was wanted for
        // the spell, requests the elements afterwards.
        m_logContext.error(" spell operation not finished yet, the request is stored and will be processed later in: <-onSearchResultList");
    } else if (!selectNextSelectionCriterion()) {
        // The criterion was already valid, so no confirmation from the engine is to be expected
        // and the list has to be requested right here.
        requestAddressElementWindow();
    }
    qz::comm::succeedCallNoResult(call);
}

// Fetches the requested window by the cheapest way available: cut from the held list, moved within
// the engine's existing list, or, if no list exists, through a new search. The latter two are
// answered in onSearchResultList; the first publishes immediately.
void BLLocationInputController::requestAddressElementWindow() {
    if (m_locationInputService == nullptr) return;
    const std::uint16_t windowSize =
        static_cast<std::uint16_t>(std::min<std::uint32_t>(m_numElementsRequestAddressElements, 0xFFFF));
    // A non-zero total means the engine still has a result list for the current criterion;
    // onCurrentSelectionCriterion resets it to zero when the level changes.
    if (m_resultListTotalSize != 0) {
        m_logContext.debug(" move result list window");
        // The Japanese prefecture list is held whole (and sorted by prefecture code once its
        // details came), so its windows are cut here; a partly held list of states is paged
        // by the engine as any other.
        if (m_currentSelectionCriterion == 167 &&
            m_AddressElementsLocationInfos.locationInfos.size() == m_resultListTotalSize) {
            m_logContext.debug(" JPN DB only: current SelCrit is Prefecture (STATE), complete list (sorted) is already available");
            // The held entries were sorted here and not in the engine, so a window fetched from
            // the engine would come in a different order from the one the HMI already shows.
            const LocationInfosRecord window = heldWindow(m_numElementsRequestAddressElements);
            m_logContext.debug("-> MW AddressElements (%zu)", window.locationInfos.size());
            publishElementList(window);
            return;
        }
        m_logContext.debug("-> [PL:RequestListUpdate] (SH=%u, LIH=%u, Offset=%u, MaxWindowSize=%u)",
                           m_sessionHandle, formBasedHandle(), m_startIndexRequestAddressElements,
                           windowSize);
        // Offset and size are limited to 16 bits before the cast, so a large start index ends up
        // at 65535 and does not wrap to a position near the beginning.
        m_locationInputService->requestListUpdate(
            m_sessionHandle, formBasedHandle(),
            static_cast<std::uint16_t>(std::min<std::uint32_t>(m_startIndexRequestAddressElements, 0xFFFF)),
            windowSize, nullptr);
        return;
    }
    // A new search needs the text that belongs to the list: the speller string if the list came
    // from spelling, otherwise a valid search string. The empty text is the normal case after
    // entering a new level, where the list is meant to be unfiltered.
    std::string text;
    if (m_resultListSpellRelated) {
        m_logContext.debug(" using speller string '%s' for the search", common::sizeOf(m_spellerString).c_str());
        text = m_spellerString;
    } else if (m_searchStringValid) {
        m_logContext.debug(" using search string for the search");
        text = m_searchString;
    } else {
        m_logContext.debug(" using empty string for the search");
    }
    m_logContext.debug(" request search result list for current SelCrit %s",
                       criterionLabel(m_currentSelectionCriterion).c_str());
    m_logContext.debug("-> [PL:Search] (SH=%u, LIH=%u, InputString='%s', MaxWindowSize=%u)",
                       m_sessionHandle, formBasedHandle(), common::sizeOf(text).c_str(), windowSize);
    m_locationInputService->search(m_sessionHandle, formBasedHandle(), text, windowSize, nullptr);
}

// Publishes the state of the speller. Match and next characters are converted back from the
// full-width digits that requestSpell sends, since the HMI compares and shows ordinary ones.
// SetAddressSpellerString calls this with empty values to clear the display, onSearchResultList
// with the stored result and the total.
void BLLocationInputController::publishSpellerInfo(const std::string& match,
                                                   const std::string& next, std::uint32_t count) {
    AddressSpellerInfoRecord::status_type value;
    m_converter.toHalfWidthDigits(match, value.elementSpellerInfo.currentSpellerMatch);
    m_converter.toHalfWidthDigits(next, value.elementSpellerInfo.nextSpellerCharacters);
    value.elementSpellerInfo.numberOfMatchingElements = count;
    m_logContext.debug(" AddressSpellerInfo currentSpellerMatch='%s', nextSpellerCharacters='%s', numberOfMatchingElements=%u",
                       common::sizeOf(value.elementSpellerInfo.currentSpellerMatch).c_str(),
                       value.elementSpellerInfo.nextSpellerCharacters.c_str(), count);
    m_logContext.debug("-> MW AddressSpellerInfo");
    setAttributeAddressSpellerInfo(value);
}

// With last set, the line announcing the publication is written too. onGetListDetails passes false
// because it publishes a window cut from the list and logs that window's size itself.
void BLLocationInputController::logElementSummary(const LocationInfosRecord& list, bool last) {
    m_logContext.debug(" AddressElements countOfAllLocations=%u, currentSortOrder=%d, availableSortOrders.size=%zu,",
                       list.countOfAllLocations, static_cast<int>(list.currentSortOrder),
                       list.availableSortOrders.size());
    m_logContext.debug("    currentSearchScope.type=%d, currentSearchScope.waypointIndex=%u, currentSearchSource=%d,",
                       static_cast<int>(list.currentSearchScope.type), list.currentSearchScope.waypointIndex,
                       static_cast<int>(list.currentSearchSource));
    m_logContext.debug("    areResultsOutstanding=%d, errorInfo=%d", list.areResultsOutstanding ? 1 : 0,
                       static_cast<int>(list.errorInfo));
    if (last) m_logContext.debug("-> MW AddressElements (%zu)", list.locationInfos.size());
}

// Takes the list as a parameter so that a cut window can be published without changing the held
// list.
void BLLocationInputController::publishElementList(const LocationInfosRecord& list) {
    AddressElementsRecord::status_type value;
    value.locationInfos = list;
    setAttributeAddressElements(value);
}

// Publishes the held list as it stands, including isSearchTimeOut. RequestAddressElements and
// SelectAddressElement clear that flag, so it describes the search started last.
void BLLocationInputController::publishAddressElements() {
    m_logContext.debug(
        " AddressElement: size of locationInfos: %zu, countOfAllLocations: %u, "
        "areResultsOutstanding: %s, isSearchTimeOut: %d",
        m_AddressElementsLocationInfos.locationInfos.size(),
        m_AddressElementsLocationInfos.countOfAllLocations,
        m_AddressElementsLocationInfos.areResultsOutstanding ? "true" : "false",
        m_AddressElementsLocationInfos.isSearchTimeOut ? 1 : 0);
    publishElementList(m_AddressElementsLocationInfos);
}

// Receives a window of the engine's result list, both for the speller and for plain element
// requests. The held lists are rebuilt from it. A speller list is then published at once, while a
// plain list waits for the letter offsets and is published in onCharacterOffsetsInResultList. The
// validity of the speller string tells the two cases apart and is therefore withdrawn only at the
// end.
void BLLocationInputController::onSearchResultList(engine::LocationInputHandle handle,
                                                   std::uint16_t totalSize,
                                                   std::uint16_t windowOffset,
                                                   std::uint16_t windowSize,
                                                   const engine::ResultListWindow& window) {
    m_logContext.debug(
        "<- PL onSearchResultList (LIH=%u, TotalSize=%u, WindowOffset=%u, WindowSize=%u, "
        "ResultListWindow.size=%zu)",
        handle, totalSize, windowOffset, windowSize, window.size());
    // The total is the size of the whole list in the engine, not of this window.
    // requestAddressElementWindow uses it to decide whether a list exists and whether it is held
    // completely.
    m_resultListTotalSize = totalSize;
    m_resultListWindowOffset = windowOffset;
    m_resultListWindowSize = windowSize;
    if (m_spellerStringValid) {
        m_logContext.debug(" address speller string '%s' is valid, sending additional broadcasts to MW",
                           common::sizeOf(m_spellerString).c_str());
        // The strings stored by onSpellResult can go out now that the number of matches is known.
        publishSpellerInfo(m_spellUniqueString, m_spellValidCharacters, totalSize);
        if (m_maxWindowSize != 0) {
            // The speller list starts at its first match. A start index left from an earlier
            // request would otherwise shift the window that AMBIGUITY_RESOLUTION asks for next.
            m_startIndexRequestAddressElements = 0;
            if (totalSize >= 2) {
                m_logContext.debug(" more than one result available for speller string, ambiguity resolution required, sending AddressInputInfo");
                AddressInputInfo info;
                // With two or more matches the HMI is told that a choice is needed. The info
                // carries the values of the current address, as nothing has been selected yet.
                generateFormBasedAddressInputInfo(info, true);
                publishFormBasedAddressInputInfo(info);
            } else if (totalSize == 1) {
                m_logContext.debug(" exactly one result available for speller string, no ambiguity resolution needed");
            } else {
                m_logContext.debug(" no results available for speller string, no ambiguity resolution needed");
            }
        } else {
            m_logContext.debug(" results for the speller string have not been requested");
        }
    }
    // Both lists are rebuilt together, one entry per window row, so at this stage the same
    // position means the same element. Entries of an earlier window are not kept.
    m_resultListLocations.clear();
    m_AddressElementsLocationInfos.locationInfos.clear();
    m_logContext.debug("ResultListWindow:");
    if (window.size() > windowSize) {
        m_logContext.warn(" more entries in ResultListWindow_ received than requested");
    }
    // An empty window does not count as a result and leaves the timer running, so a search without
    // hits can still run into its time-out.
    if (!window.empty()) {
        m_haveSearchResult = true;
        stopSearchTimer();
    }
    const std::string language = locale();
    for (std::size_t k = 0; k < window.size(); ++k) {
        common::BLLocation location;
        for (const engine::AddressElement& element : window[k]) {
            const std::uint16_t code = element.selectionCriterion;
            const std::string* text = textOf(element);
            if (code == 160 || code == 161) {
                // The engine's candidates are map data.
                m_logContext.debug("%s=%f", criterionName(code), degreesOf(element));
                if (code == 160) location.setLatitude(degreesOf(element));
                else location.setLongitude(degreesOf(element));
            } else if ((code >= 166 && code <= 171) || code == 173 || (code >= 1010 && code <= 1013)) {
                m_logContext.debug("%s='%s'", criterionName(code), text != nullptr ? text->c_str() : "");
                // Each matching element overwrites the description, so if a row has several, the
                // last one becomes the name shown in the list.
                if (text != nullptr) location.setDescription(*text);
            } else if (code == 172) {
                const std::string value = text != nullptr ? *text : std::string();
                std::string joiner;
                // A crossing is named by both streets in these three languages. If "Main Street"
                // was selected before and the candidate is "Oak Avenue", the English entry reads
                // "Oak Avenue and Main Street". In other languages the candidate's name stands
                // alone.
                if (language == "eng") joiner = " and ";
                else if (language == "rus") joiner = " и ";
                else if (language == "vie") joiner = " và ";
                location.setDescription(joiner.empty() ? value
                                                       : value + joiner + m_selectedElementName);
            } else if (code == 177) {
                const auto* bytes = boost::get<::qz::sdk::com::quellor::pellium::Bytes>(&element.value);
                if (bytes != nullptr) location.setLocationData(bytes->data(), bytes->size());
            } else {
                m_logContext.debug("SelCrit %s is not processed", criterionLabel(code).c_str());
            }
        }
        m_resultListLocations.push_back(location);
        navigation::LocationInfos::LocationInfo info;
        // The index counts from the start of the engine's list, not of the window: the third row
        // of a window at offset 20 gets 22. SelectAddressElement passes this number back to the
        // engine, so it must remain with its entry when entries are cut or sorted.
        info.index = static_cast<std::uint32_t>(windowOffset + k);
        info.elementName = location.getDescription();
        info.coordinate.latitude = location.getLatitude();
        info.coordinate.longitude = location.getLongitude();
        m_AddressElementsLocationInfos.locationInfos.push_back(info);
    }
    m_AddressElementsLocationInfos.currentSortOrder = navigation::LocationInfos::SortOrder(0);
    m_AddressElementsLocationInfos.areResultsOutstanding = false;
    m_AddressElementsLocationInfos.countOfAllLocations = totalSize;

    if (!m_spellerStringValid) {
        m_logContext.debug(" results will be delayed, the list offsets need to be determined first");
        m_logContext.debug("<-> BL getLocale()");
        const char* set = language == "jpn" ? kJapaneseLetters : kLatinLetters;
        // The letter index still belongs to the previous list. It is marked invalid until the
        // offsets for this one have arrived.
        m_AddressElementsLocationInfos.startingLetterIndexMapValid = false;
        m_logContext.debug("-> [PL:GetListOffsets] (SH=%u, LIH=%u, CharacterSet='%s', GetNextPossibleIndex=0)",
                           m_sessionHandle, formBasedHandle(), set);
        if (m_locationInputService != nullptr) {
            m_locationInputService->getListOffsets(m_sessionHandle, formBasedHandle(), set, false,
                                                   nullptr);
        }
    } else if (m_maxWindowSize != 0) {
        // The speller list needs no letter index and goes out directly, which also answers an
        // element request made while spelling was in progress.
        logElementSummary(m_AddressElementsLocationInfos);
        publishElementList(m_AddressElementsLocationInfos);
        m_numElementsRequestAddressElements = 0;
    } else {
        m_logContext.debug(" results for the speller string will not be sent");
    }

    // The sequence for this text is complete. The spell-related mark takes over from the valid
    // flag: it lets the next SetAddressSpellerString send a single step and makes a later search
    // use this text again.
    if (m_spellerStringValid) {
        m_logContext.debug(" speller string will be invalidated");
        m_spellerStringValid = false;
        if (m_maxWindowSize != 0) {
            m_logContext.debug(" result list will be marked as spell-related");
            m_resultListSpellRelated = true;
        } else {
            m_logContext.debug(" a 'speller string matching' result list has not been requested, it will not be 'marked' as spell-related");
            m_resultListSpellRelated = false;
        }
        // The request can still be open only if no window was wanted for the speller, because the
        // branch that publishes the list has set the count to zero.
        if (m_numElementsRequestAddressElements != 0) {
            m_logContext.debug(" requesting address elements (due to open HMI/MW request for address elements)");
            requestAddressElementWindow();
        } else {
            m_logContext.debug(" no open RequestAddressElements call from MW");
        }
    }
}

// Cuts a window out of the held list for lists that are available as a whole. The result is a
// copy, and the held list stays complete for the next request. A start beyond the end falls back
// to 0. With 47 entries, start 40 and limit 10, the window has the remaining 7.
BLLocationInputController::LocationInfosRecord BLLocationInputController::heldWindow(
    std::uint32_t limit) const {
    const auto& held = m_AddressElementsLocationInfos.locationInfos;
    std::size_t start = m_startIndexRequestAddressElements;
    if (start >= held.size()) {
        m_logContext.warn("invalid m_startIndexRequestAddressElements[%u]", m_startIndexRequestAddressElements);
        start = 0;
    }
    std::size_t count = limit;
    // Whole only with more than that following.
    if (held.size() - start <= count) {
        m_logContext.warn("invalid m_startIndexRequestAddressElements[%u] and m_numElementsRequestAddressElements[%u]",
                          m_startIndexRequestAddressElements, limit);
        // start is below the size here, or 0 for an empty list, so the subtraction cannot wrap
        // around. An empty list gives an empty window.
        count = held.size() - start;
    }
    // Copying the whole record first keeps the sort order and countOfAllLocations, so the HMI
    // still learns the full size although it receives just a part.
    LocationInfosRecord window = m_AddressElementsLocationInfos;
    window.locationInfos.assign(held.begin() + static_cast<std::ptrdiff_t>(start),
                                held.begin() + static_cast<std::ptrdiff_t>(start + count));
    return window;
}

// Adds the sub-country codes to the held list, sorts it by them and publishes a window of it. The
// code is stored in imageId, which thereby also becomes the sort key.
void BLLocationInputController::onGetListDetails(Ticket ticket, const engine::ResultListWindow& details) {
    (void)ticket;
    m_logContext.debug("<- PL onGetListDetails (address.size=%zu)", details.size());
    auto& elements = m_AddressElementsLocationInfos.locationInfos;
    // Details and elements are matched by position alone, so the sizes have to agree and the list
    // must still be in the engine's order. For that reason the codes are entered before the
    // sorting. On a mismatch the list is published as it is.
    if (details.size() == elements.size()) {
        m_logContext.debug(" adding details to address element list");
        for (std::size_t i = 0; i < details.size(); ++i) {
            auto& element = elements[i];
            for (const engine::AddressElement& part : details[i]) {
                if (part.selectionCriterion != 1014) {
                    m_logContext.debug(" unused SelCrit %s", criterionLabel(part.selectionCriterion).c_str());
                    continue;
                }
                // The sub-country code is the number after the last "-", as in "JP-13".
                const std::string* text = textOf(part);
                const std::string value = text != nullptr ? *text : std::string();
                std::uint32_t code = 0;
                const std::size_t dash = value.rfind('-');
                // Requires something before the dash and a digit after it: "JP-13" gives 13,
                // whereas "JP-" or a text without a dash gives 0. Testing for the digit also keeps
                // strtoul from accepting a sign or blanks.
                if (dash != std::string::npos && dash > 0 && dash + 1 < value.size() &&
                    std::isdigit(static_cast<unsigned char>(value[dash + 1]))) {
                    code = static_cast<std::uint32_t>(std::strtoul(value.c_str() + dash + 1, nullptr, 10));
                }
                if (code != 0) {
                    m_logContext.debug("'%s' SCC=%u", element.elementName.c_str(), code);
                } else {
                    m_logContext.warn("'%s' cannot generate SCC from '%s', setting to value 0",
                                      element.elementName.c_str(), value.c_str());
                }
                // An entry without a usable code gets 0 and so moves to the front of its part of
                // the list.
                element.imageId = code;
            }
        }
        const auto byCode = [](const navigation::LocationInfos::LocationInfo& a,
                               const navigation::LocationInfos::LocationInfo& b) {
            return a.imageId < b.imageId;
        };
        // The 47 prefectures first, then whatever follows them, each part in code order.
        const auto head = elements.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(elements.size(), kPrefectureCount));
        // The stable sort keeps the engine's order among equal codes. Each entry carries its
        // engine index along, so a selection still hits the right element. m_resultListLocations
        // is not sorted with it, so positions in the two lists no longer correspond from here on.
        // With 47 entries or fewer the second range is empty.
        std::stable_sort(elements.begin(), head, byCode);
        std::stable_sort(head, elements.end(), byCode);
        m_AddressElementsLocationInfos.currentSortOrder = navigation::LocationInfos::SortOrder(6);
    } else {
        m_logContext.error(" mismatch of list sizes (m_AddressElementsLocationInfos.m_locationInfos.size=%zu), cannot insert prefecture sub country codes",
                           elements.size());
    }
    logElementSummary(m_AddressElementsLocationInfos, false);
    // From the requested start on, at most the prefectures, none beyond the end.
    LocationInfosRecord window = m_AddressElementsLocationInfos;
    // Unlike in heldWindow, a start beyond the end gives an empty window and not the beginning of
    // the list. With 50 entries and start 45 the window has 5; the count the HMI requested is not
    // used here.
    const std::size_t start = std::min<std::size_t>(m_startIndexRequestAddressElements, elements.size());
    const std::size_t count = std::min<std::size_t>(kPrefectureCount, elements.size() - start);
    window.locationInfos.assign(elements.begin() + static_cast<std::ptrdiff_t>(start),
                                elements.begin() + static_cast<std::ptrdiff_t>(start + count));
    m_logContext.debug("-> MW AddressElements (%zu)", window.locationInfos.size());
    publishElementList(window);
    // The stored request is answered with this publication, so later callbacks must not go on with
    // it.
    m_numElementsRequestAddressElements = 0;
}

// Last step of a plain element request. It builds the index from starting letters to list
// positions and then publishes the list that onSearchResultList has held back for it.
void BLLocationInputController::onCharacterOffsetsInResultList(
    engine::SessionHandle session, engine::LocationInputHandle handle,
    const engine::CharacterOffsets& offsets) {
    m_logContext.debug("<- PL onCharacterOffsetsInResultList (SH=%u, LIH=%u, CharacterOffsets.size=%zu)",
                       session, handle, offsets.size());
    m_logContext.debug("CharacterOffsets:");
    auto& index = m_AddressElementsLocationInfos.startingLetterIndexMap;
    index.clear();
    auto append = [&index](const std::string& letter, std::uint32_t at) {
        navigation::LocationInfos::StartingLetterIndex entry;
        entry.startingLetter = letter;
        entry.index = at;
        index.push_back(entry);
    };
    // In Japanese the HMI shows one hiragana letter per kana, and all single-byte characters
    // (digits and signs) together under "0", at the first of them.
    std::int32_t digitOffset = kNoDigitOffset;
    bool japaneseSeen = false;
    for (const engine::CharacterOffset& offset : offsets) {
        m_logContext.debug("'%s'=%d", offset.character.c_str(), offset.offset);
        // A negative offset stands for no position in the list, so the letter gets no entry. The
        // test also makes the casts to unsigned below valid.
        if (offset.offset < 0) continue;
        m_logContext.debug("<-> BL getLocale()");
        if (locale() != "jpn") {
            append(offset.character, static_cast<std::uint32_t>(offset.offset));
            continue;
        }
        japaneseSeen = true;
        const std::string& character = offset.character;
        if (character.size() == 1) {
            digitOffset = std::min<std::int32_t>(digitOffset, offset.offset);
        } else if (character.size() == 3) {
            // Joins the three UTF-8 bytes into one number for the range test: ｱ is EF BD B1 and
            // becomes 0xEFBDB1. The cast through uint8_t is needed because char may be signed, and
            // a negative value would set the higher bits as well.
            const std::uint32_t code = (std::uint32_t(std::uint8_t(character[0])) << 16) |
                                       (std::uint32_t(std::uint8_t(character[1])) << 8) |
                                       std::uint32_t(std::uint8_t(character[2]));
            if (code >= kFirstHalfWidthKana && code <= kLastHalfWidthKana) {
                const std::string letter = halfWidthKatakanaToHiragana(character);
                // Letters within the range but without a hiragana pair come back empty and are
                // left out.
                if (!letter.empty()) append(letter, static_cast<std::uint32_t>(offset.offset));
            } else {
                m_logContext.error("error illegal character: unknown half-width katagana");
            }
        } else {
            m_logContext.error("error illegal character size");
        }
    }
    // The common entry is added after the loop, when the smallest offset is known, and so stands
    // behind the kana: with "1" at 4 and "3" at 12 it points to 4. The flag keeps it out of lists
    // in other languages.
    if (japaneseSeen) append("0", static_cast<std::uint32_t>(digitOffset));
    // Set before publishing, as the HMI receives the flag along with the map in the same record.
    m_AddressElementsLocationInfos.startingLetterIndexMapValid = true;
    logElementSummary(m_AddressElementsLocationInfos);
    publishElementList(m_AddressElementsLocationInfos);
    m_numElementsRequestAddressElements = 0;
}

// Selects an element of the published list. The engine replies with onContentUpdated, which
// extends the address, publishes the new input info and stops the timer if no element request is
// open.
void BLLocationInputController::SelectAddressElement(Call<SelectAddressElementRecord> call) {
    const auto& element = call->m_Argument.locationInfo;
    m_logContext.debug("<- MW SelectAddressElement (index:%u elementName:'%s')", element.index,
                       common::sizeOf(element.elementName).c_str());
    m_searchStatus = 0;
    m_haveSearchResult = false;
    m_AddressElementsLocationInfos.isSearchTimeOut = false;
    if (m_sessionHandle == 0 || m_locationInputService == nullptr) {
        m_logContext.error(" no valid SessionHandle");
        qz::comm::failCall(call);
        return;
    }
    // Started once a session exists: without one no answer is awaited.
    startSearchTimer();
    const std::uint8_t handle = formBasedHandle();
    if (handle != 0) {
        // Kept for the next level: if that is a crossing, onSearchResultList combines this name
        // with each candidate's name.
        m_selectedElementName = element.elementName;
        m_logContext.debug(" an element of the result list has been selected, starting sequence to provide FormBasedAddressInputInfo to HMI");
        m_logContext.debug("-> [PL:SelectEntry] (SH=%u, LIH=%u, Index=%u)", m_sessionHandle, handle,
                           element.index & 0xFFFFu);
        // The index is the one assigned in onSearchResultList, counted over the engine's whole
        // list. The engine takes 16 bits; positions there come from 16-bit sizes, and the mask
        // makes the narrowing explicit.
        m_locationInputService->selectEntry(m_sessionHandle, handle,
                                            static_cast<std::uint16_t>(element.index & 0xFFFFu),
                                            nullptr);
    } else {
        m_logContext.error(" no valid LocationInputHandle for BL instance %d", INSTANCE_FORM_BASED);
    }
    qz::comm::succeedCallNoResult(call);
}

// Goes back one step by setting an earlier address in the engine again. With the history A, B, C,
// the entry C is removed, B is set, and cleanInputHistory takes B off as well; onContentUpdated
// then appends B again, which leaves A, B.
void BLLocationInputController::UndoLastAddressInputStep(
    Call<UndoLastAddressInputStepRecord> call) {
    m_logContext.debug("<- MW UndoLastAddressInputStep");
    stopSearchTimer();
    // After spelling, the newest history entry is still the address from before the speller list,
    // so leaving that list means setting this same entry again. With fewer than two entries there
    // is no earlier step, and the one present, if there is one, is likewise set again.
    if (m_resultListSpellRelated) {
        m_logContext.debug(" leaving search result list of a spell request, input history remains unchanged");
    } else if (m_AddressListHistory.size() < 2) {
        m_logContext.error(" input history is empty");
        m_logContext.debug("  m_AddressListHistory.size=%zu", m_AddressListHistory.size());
    } else {
        m_logContext.debug(" leaving search result list of a search request / selection, input history will be changed");
        m_AddressListHistory.pop_back();
    }
    // No criterion is current after the step back. The next RequestAddressElements therefore picks
    // one from the criteria the engine then offers.
    m_currentSelectionCriterion = 0;
    if (m_AddressListHistory.empty()) {
        m_logContext.error(" error: the input history is empty, setting empty address");
        // With no history left, the empty address takes the form back to its start, and the engine
        // is still told so below.
        m_currentAddressList.clear();
    } else {
        m_currentAddressList = m_AddressListHistory.back();
        logAddressList(m_currentAddressList);
    }
    m_logContext.debug("  m_AddressListHistory.size=%zu", m_AddressListHistory.size());
    m_logContext.debug(" set address in PL");
    m_logContext.debug("-> [PL:SetAddress] (SH=%u, LIH=%u, ...)", m_sessionHandle, formBasedHandle());
    if (m_locationInputService != nullptr) {
        m_locationInputService->setAddress(m_sessionHandle, formBasedHandle(), m_currentAddressList,
                                           nullptr);
    }
    // Must follow the reading of back() above, since it removes that very entry.
    cleanInputHistory();
    qz::comm::succeedCallNoResult(call);
}

}  // namespace locationinput
}  // namespace mgr
}  // namespace bl
