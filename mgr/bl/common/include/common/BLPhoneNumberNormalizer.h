#pragma once

// Japanese phone numbers between the international form (prefix "0081", or "+81" as entered)
// and the domestic form (leading "0"), so that numbers from POI data and from the HMI compare
// and dial alike. Stateless.

#include <string>

namespace bl {
namespace mgr {
namespace common {

class BLPhoneNumberNormalizer {
public:
    // "+81" or "0081" at the start becomes "0"; anything else comes back unchanged.
    static std::string toDomesticNumber(const std::string& number);

    // Blanks and "+" removed, then "0081" in front in place of "+81" or a leading "0".
    // Texts shorter than four characters come back unchanged.
    static std::string toInternationalNumber(const std::string& number);

    // The international form only for numbers that carry Japan's country code ("+81" or "0081",
    // blanks allowed); any other number, whatever its country, comes back as given, since its
    // leading "0" or "00" says nothing about Japan.
    static std::string toInternationalNumberIfJapanese(const std::string& number);
};

}  // namespace common
}  // namespace mgr
}  // namespace bl
