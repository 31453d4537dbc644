// The builders of the report kinds that list the records of the whole tree
// (or of the chosen scope), by kind id.
import { buildCalendar } from "./calendarReport";
import { buildChangesReport } from "./changesReport";
import { buildCustomReport } from "./customReport";
import { buildDataErrorsReport } from "./dataErrorsReport";
import { buildDocumentedFacts, buildUndocumentedFacts } from "./documentedFacts";
import { buildExactDuplicates } from "./exactDuplicates";
import { buildIndividualList } from "./individualLists";
import { buildMarriageReport } from "./marriageReport";
import { buildMediaItem, buildMediaUsage, buildPhotoAlbum } from "./mediaReports";
import { buildNotesReport } from "./notesReport";
import { buildOrdinanceSummary, buildOrdinancesReport } from "./ordinanceReports";
import { buildParentageReport } from "./parentageReport";
import { buildPlaceUsageReport } from "./placeUsageReport";
import type { ReportBuilder } from "./reportBuilder";
import { buildBibliography, buildSourceUsage } from "./sourceReports";
import { buildSurnameReport } from "./surnameReport";
import { buildTaskList } from "./taskListReport";

export const LIST_BUILDERS: Readonly<Record<string, ReportBuilder>> = {
  index: buildIndividualList,
  individuals: buildIndividualList,
  surname: buildSurnameReport,
  parentage: buildParentageReport,
  marriage: buildMarriageReport,
  changes: buildChangesReport,
  dataErrors: buildDataErrorsReport,
  calendar: buildCalendar,
  tasks: buildTaskList,
  placeUsage: buildPlaceUsageReport,
  documented: buildDocumentedFacts,
  undocumented: buildUndocumentedFacts,
  duplicates: buildExactDuplicates,
  custom: buildCustomReport,
  ldsOrdinances: buildOrdinancesReport,
  ldsSummary: buildOrdinanceSummary,
  bibliography: buildBibliography,
  sourceUsage: buildSourceUsage,
  mediaUsage: buildMediaUsage,
  photoAlbum: buildPhotoAlbum,
  mediaItem: buildMediaItem,
  notes: buildNotesReport,
};
