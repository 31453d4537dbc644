// The person report kinds on royal92 (see reportKinds.mjs).
import { test } from "node:test";
import { checkReportKinds } from "./reportKinds.mjs";

test("every person report on royal92 opens, shows page 1 and saves its PDF", (t) => checkReportKinds(t, ["Person Reports"]));
