// Source templates: one kind of source described by an ordered list of
// fields and the format texts its bibliography entry, full reference and
// short reference are rendered from. Built-in templates come from the
// catalogue; custom ones live only in a tree document.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvl::core {

//! The kind of value a template field holds. It only labels the field; no
//! value is checked against it. Declaration order is the order the template
//! editor offers.
enum class FieldType { Text, Date, Url, Page, Volume, Number, Place };

//! The lower-case wire and column name of a field type ("text", "date", …).
std::string_view field_type_name(FieldType type);

//! The field type with exactly this name, or none.
std::optional<FieldType> field_type_from_name(std::string_view name);

//! All field types in declaration order.
inline constexpr FieldType all_field_types[] = {FieldType::Text,   FieldType::Date,   FieldType::Url,  FieldType::Page,
                                                FieldType::Volume, FieldType::Number, FieldType::Place};

struct TemplateField {
  std::string key;                           //!< placeholder name in formats and value maps
  std::string label;                         //!< shown to the user
  FieldType field_type = FieldType::Text;    //!< kind of value
  bool required = false;                     //!< must have a value when values are saved
  bool citation_specific = false;            //!< value belongs to each citation, not the source
  std::optional<std::string> default_value;  //!< `default`: used when no value is given
  std::optional<std::string> hint;           //!< help text beside the input

  bool operator==(const TemplateField&) const = default;
};

struct SourceTemplate {
  std::string id;                           //!< unique among a tree's templates
  std::string name;                         //!< display name
  std::string category;                     //!< grouping label
  std::vector<TemplateField> fields;        //!< display order = stored sort order
  std::string bibliography_format;          //!< format of the bibliography entry
  std::optional<std::string> full_format;   //!< format of the full reference
  std::optional<std::string> short_format;  //!< format of the short reference

  bool operator==(const SourceTemplate&) const = default;
};

//! Whether two field lists agree position by position in all seven members
//! (texts byte for byte; an absent text never equals a present one).
bool template_fields_equal(const std::vector<TemplateField>& a, const std::vector<TemplateField>& b);

//! Whether two templates agree in every member, fields included.
bool source_templates_equal(const SourceTemplate& a, const SourceTemplate& b);

}  // namespace qvl::core
