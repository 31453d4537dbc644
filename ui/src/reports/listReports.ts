// The builders of the report kinds that list the records of the whole tree
// (or of the chosen scope), by kind id.
import { buildIndividualList } from "./individualLists";
import type { ReportBuilder } from "./reportBuild";

export const LIST_BUILDERS: Readonly<Record<string, ReportBuilder>> = {
  index: buildIndividualList,
  individuals: buildIndividualList,
};
