// The builders of the report kinds that walk the family graph from the
// primary person, by kind id.
import { buildAhnentafelReport } from "./ahnentafelReport";
import { buildDescendantReport } from "./descendantReport";
import { buildFamilyGroupSheet } from "./familyGroupSheet";
import { buildFamilyViewReport } from "./familyViewReport";
import { buildIndividualReport } from "./individualReport";
import { buildKinshipReport } from "./kinshipReport";
import { buildOutlineAncestorReport, buildOutlineDescendantReport } from "./outlineReports";
import type { ReportBuilder } from "./reportBuilder";
import { buildTimelineReport } from "./timelineReport";

export const FAMILY_BUILDERS: Readonly<Record<string, ReportBuilder>> = {
  timeline: buildTimelineReport,
  familyView: buildFamilyViewReport,
  ahnentafel: buildAhnentafelReport,
  outlineAncestor: buildOutlineAncestorReport,
  outline: buildOutlineDescendantReport,
  descendants: buildDescendantReport,
  person: buildIndividualReport,
  family: buildFamilyGroupSheet,
  kinship: buildKinshipReport,
};
