// The genealogy and relationship report kinds on royal92 (see reportKinds.mjs).
import { test } from "node:test";
import { checkReportKinds } from "./reportKinds.mjs";

test("every genealogy and relationship report on royal92 opens, shows page 1 and saves its PDF", (t) =>
  checkReportKinds(t, ["Genealogy Reports", "Relationship Reports"]));
