#include "dbu/DBUTypeConverter.h"

#include <set>

namespace bl {
namespace mgr {
namespace dbu {
namespace DBUTypeConverter {

std::string getNewVersion(const std::vector<DBUpdateProduct>& products) {
    for (const DBUpdateProduct& product : products)
        if (!product.productName.empty()) return product.productName;
    return std::string();
}

std::string getUpdateableAreaName(const std::vector<DBUpdateProduct>& products) {
    std::set<std::int32_t> numbers;
    for (const DBUpdateProduct& product : products)
        for (const DBUpdateRegion& region : product.regions) numbers.insert(region.regionNumber);
    std::string text;
    for (std::int32_t number : numbers) text += (text.empty() ? "" : ",") + std::to_string(number);
    return text;
}

std::uint32_t getTotalNumberOfUpdates(const std::vector<DBUpdateProduct>& products) {
    std::uint32_t total = 0;
    for (const DBUpdateProduct& product : products)
        for (const DBUpdateRegion& region : product.regions)
            if (!region.versions.empty()) ++total;
    return total;
}

std::uint32_t getSelectedNumberOfUpdates(const infos::NavDataUpdateInfos& list) {
    std::uint32_t selected = 0;
    for (const infos::NavDataUpdateInfoItem& item : list.updateInfoList)
        if (item.selected) ++selected;
    return selected;
}

std::uint64_t getSelectedDataSize(const infos::NavDataUpdateInfos& list) {
    std::uint64_t size = 0;
    for (const infos::NavDataUpdateInfoItem& item : list.updateInfoList)
        if (item.selected) size += item.downloadSize;
    return size;
}

}  // namespace DBUTypeConverter
}  // namespace dbu
}  // namespace mgr
}  // namespace bl
