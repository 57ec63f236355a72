#include "core/Job.h"

namespace qz {
namespace core {

Job::~Job() = default;

bool Job::discard(bool) { return false; }

}  // namespace core
}  // namespace qz
