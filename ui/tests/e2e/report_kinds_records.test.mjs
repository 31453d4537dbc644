// The place, media, source and other report kinds on royal92 (see reportKinds.mjs).
import { test } from "node:test";
import { checkReportKinds } from "./reportKinds.mjs";

test("every place, media, source and other report on royal92 opens, shows page 1 and saves its PDF", (t) =>
  checkReportKinds(t, ["Place Reports", "Media Reports", "Source Reports", "Other"]));
