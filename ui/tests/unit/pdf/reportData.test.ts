import { afterEach, describe, expect, it } from "vitest";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { loadReportData } from "../../../src/pdf/reportData";
import { loadReportPicture } from "../../../src/pdf/reportPicture";
import { reportPdfBytes } from "../../../src/pdf/reportPdf";
import { defaultReportOptions } from "../../../src/reports/reportOptions";
import { pdfText, serveFontFiles } from "./pdfFiles";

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

describe("a report picture", () => {
  it.each([
    ["a document that is no image", () => ({ mime: "application/pdf", bytes: [37, 80] })],
    ["a failing preview", () => {
      throw new Error("The file is larger than 16 MiB.");
    }],
  ])("is none for %s", async (_, answer) => {
    installFakeBackend({ media_preview: answer });
    expect(await loadReportPicture(4)).toBeNull();
  });
});

describe("printing a report", () => {
  it("prints a picture the back end cannot give as unavailable", async () => {
    const backend = installFakeBackend({ media_preview: () => ({ mime: "text/plain", bytes: [65] }) });
    serveFontFiles();
    const bytes = await reportPdfBytes(
      { title: "Album", titleRule: false, rootTitle: false, shownNames: () => [], blocks: [{ type: "photoGrid", perRow: 1, items: [{ picture: { id: 9, guid: "g9" } }] }] },
      defaultReportOptions(2026),
      new Date("2026-03-05T14:07:09Z"),
    );
    expect(backend.callsOf("media_preview")).toEqual([{ id: 9 }]);
    expect((await pdfText(bytes))[0]!.replace(/\s+/g, " ")).toContain("Image unavailable (missing file or unsupported format)");
  });
});

