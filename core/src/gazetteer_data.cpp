// The seed places: ready-made records that stand ahead of the embedded texts
// in every index, so that the most often typed places resolve the same way
// whatever release of the data sets was converted. The texts themselves
// come from the generated gazetteer_embedded.cpp.
#include "qvl/core/gazetteer_data.hpp"

#include <array>

namespace qvl::core {

namespace {

constexpr std::array<GazetteerPlace, 21> seeds{{
    {"Alençon, Orne, Normandy, France", "FR", "", 48.4312, 0.0911},
    {"Paris, Île-de-France, France", "FR", "", 48.8566, 2.3522},
    {"Paris, Texas, United States", "US", "", 33.6609, -95.5555},
    {"Springfield, Sangamon, Illinois, United States", "US", "", 39.7817, -89.6501},
    {"Springfield, Massachusetts, United States", "US", "", 42.1015, -72.5898},
    {"Atlanta, Georgia, United States", "US", "", 33.749, -84.388},
    {"Dublin, Franklin, Ohio, United States", "US", "", 40.0992, -83.1141},
    {"London, England, United Kingdom", "GB", "", 51.5074, -0.1278},
    {"Edinburgh, Scotland, United Kingdom", "GB", "", 55.9533, -3.1883},
    {"Copenhagen, Denmark", "DK", "København", 55.6761, 12.5683},
    {"Stockholm, Sweden", "SE", "", 59.3293, 18.0686},
    {"Uppsala, Sweden", "SE", "", 59.8586, 17.6389},
    {"Lund, Sweden", "SE", "", 55.7047, 13.191},
    {"Malmö, Sweden", "SE", "", 55.605, 13.0038},
    {"Oslo, Norway", "NO", "", 59.9139, 10.7522},
    {"Berlin, Germany", "DE", "", 52.52, 13.405},
    {"Rome, Italy", "IT", "Roma", 41.9028, 12.4964},
    {"Dublin, Ireland", "IE", "", 53.3498, -6.2603},
    {"Tbilisi, Georgia", "GE", "", 41.7151, 44.8271},
    {"Ottawa, Ontario, Canada", "CA", "", 45.4215, -75.6972},
    {"Sydney, New South Wales, Australia", "AU", "", -33.8688, 151.2093},
}};

}  // namespace

std::span<const GazetteerPlace> seed_places() { return seeds; }

}  // namespace qvl::core
