import { afterEach, describe, expect, it } from "vitest";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { loadReportData } from "../../../src/pdf/reportData";

afterEach(() => uninstallFakeBackend());

const snapshot = { persons: [], couples: [] };

describe("the data of a printed report", () => {
  it("asks for the distinct parts sorted and gives each source its bibliography entry and category", async () => {
    const backend = installFakeBackend({
      report_snapshot: () => snapshot,
      report_supplement: () => ({ sources: [{ id: 1, title: "Leeds register", links: [] }, { id: 2, title: "Census", links: [], category: "Census" }] }),
      source_bibliography: () => [{ source_id: 1, template_id: 0, category: "Church", text: "Leeds, St Peter. Register." }, { source_id: 2, template_id: 0, category: " ", text: "" }],
    });
    const data = await loadReportData(["sources", "media", "sources"]);
    expect(backend.callsOf("report_supplement")).toEqual([{ parts: ["media", "sources"] }]);
    expect(data.sources).toEqual([
      { id: 1, title: "Leeds register", links: [], bibliography: "Leeds, St Peter. Register.", category: "Church" },
      { id: 2, title: "Census", links: [], category: "Census" },
    ]);
  });

  it("skips the supplement when no part is asked for, and takes a failed bibliography as empty", async () => {
    const backend = installFakeBackend({ report_snapshot: () => snapshot });
    expect(await loadReportData([])).toEqual(snapshot);
    expect(backend.callsOf("report_supplement")).toEqual([]);
    installFakeBackend({
      report_snapshot: () => snapshot,
      report_supplement: () => ({ sources: [{ id: 1, title: "Leeds register", links: [] }] }),
      source_bibliography: () => {
        throw new Error("The bibliography could not be made.");
      },
    });
    expect((await loadReportData(["sources"])).sources).toEqual([{ id: 1, title: "Leeds register", links: [] }]);
  });
});
