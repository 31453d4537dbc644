// The members of a record reference as the readers bind them.
#include "qvl/store/attachments/link_target_json.hpp"

namespace qvl::json {

using store::LinkTarget;

const Record<LinkTarget>& Describe<LinkTarget>::record() {
  static const Record<LinkTarget> r{"LinkTarget",
                                    {
                                        required<&LinkTarget::kind>("kind"),
                                        required<&LinkTarget::id>("id"),
                                    }};
  return r;
}

}  // namespace qvl::json
