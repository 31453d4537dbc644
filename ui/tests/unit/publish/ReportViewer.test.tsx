import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { reportKind } from "../../../src/reports/reportCatalogue";
import { fact, snapshotOf } from "../reports/snapshotFixture";

// The viewer's own rules, with the PDF layout and the pdf.js preview stood in.
const built = vi.hoisted(() => ({ count: 0, preparer: undefined as string | undefined }));
vi.mock("../../../src/pdf/reportPdf", () => ({
  encodedReportPdfBytes: async (_document: Uint8Array, _pictures: unknown, options: { preparer?: string }) => {
    built.count += 1;
    built.preparer = options.preparer;
    return new Uint8Array([37, 80, 68, 70]);
  },
  releasePictureSlot: () => {},
}));
const preview = vi.hoisted(() => ({ last: null as null | import("../../../src/pdf/preview/PdfPreview").PdfPreviewProps }));
vi.mock("../../../src/pdf/preview/PdfPreview", () => ({
  PdfPreview: (props: import("../../../src/pdf/preview/PdfPreview").PdfPreviewProps) => {
    preview.last = props;
    props.onReady?.(1);
    return <div data-testid="preview" data-printing={props.printing ? "yes" : "no"} />;
  },
}));

const { ReportViewer } = await import("../../../src/publish/ReportViewer");

afterEach(() => uninstallFakeBackend());

const snapshot = snapshotOf([
  { id: 1, given: "Ann", surname: "Hale", sex: "Female", facts: [fact("BIRT", "1850"), fact("DEAT", "1930")] },
  { id: 2, given: "John", surname: "Hale", facts: [fact("BIRT", "1820"), fact("DEAT", "1880")] },
]);

function open(kind: string, supplement: object = {}) {
  let stored: string | null = null;
  const backend = installFakeBackend({
    report_snapshot: () => snapshot,
    report_supplement: () => supplement,
    source_bibliography: () => [],
    ui_setting_get: () => stored,
    ui_setting_set: (args) => {
      stored = (args.value as string | null) ?? null;
      return null;
    },
  });
  render(<ReportViewer kind={reportKind(kind)!} selectedId={null} saved={null} onSavedChanged={() => {}} onPdfAction={() => {}} />);
  return { backend, stored: () => stored };
}

describe("the report viewer", () => {
  it("rebuilds the PDF once after quick typing in the title, 250 + 180 ms after the last key", async () => {
    open("surname");
    await screen.findByTestId("preview");
    const before = built.count;
    const title = screen.getByLabelText("Report title");
    for (const text of ["H", "Ha", "Hal", "Hale"]) fireEvent.change(title, { target: { value: text } });
    await waitFor(() => expect(built.count).toBe(before + 1), { timeout: 3_000 });
    await new Promise((resolve) => setTimeout(resolve, 600));
    expect(built.count).toBe(before + 1);
  });

  it("keeps Export CSV disabled for a report without table rows, enabled for one with rows", async () => {
    open("ahnentafel");
    await screen.findByTestId("preview");
    const csv = () => screen.getByRole("button", { name: "Export CSV…" }) as HTMLButtonElement;
    expect(csv().disabled).toBe(true);
    cleanup();
    open("surname");
    await screen.findByTestId("preview");
    await waitFor(() => expect(csv().disabled).toBe(false));
  });

  it("offers the Media Item Report the items it may show, by caption or else file name", async () => {
    const item = (id: number, file_name: string, caption: string | null, links: object[], extra: object = {}) => ({ id, file_name, caption, description: null, date_text: null, guid: `g${id}`, private: false, links, ...extra });
    const media = [
      item(1, "media/ann.jpg", null, [{ kind: "person", id: 1, private: false }]),
      item(2, "media/john.jpg", "John at the mill", [{ kind: "person", id: 2, private: false }]),
      item(3, "media/secret.jpg", "Kept private", [{ kind: "person", id: 1, private: false }], { private: true }),
      item(4, "media/stranger.jpg", "Someone else", [{ kind: "person", id: 99, private: false }]),
    ];
    open("mediaItem", { media });
    await screen.findByTestId("preview");
    const choices = [...(screen.getByLabelText("Media item") as HTMLSelectElement).options].map((option) => option.textContent);
    expect(choices).toEqual(["First available item", "media/ann.jpg", "John at the mill"]);
  });

  it("saves a report of scope all for a kind that needs no root with rootId null", async () => {
    const viewer = open("surname");
    await screen.findByTestId("preview");
    fireEvent.change(screen.getByLabelText("Saved report name"), { target: { value: "Our surnames" } });
    fireEvent.click(screen.getByRole("button", { name: "Save Report" }));
    await screen.findByText("Saved “Our surnames” in this tree.");
    const [saved] = JSON.parse(viewer.stored()!);
    expect(saved).toMatchObject({ name: "Our surnames", kind: "surname", rootId: null });
  });

  it("shows a failed load with \"Retry report\", which loads again", async () => {
    let fail = true;
    const backend = installFakeBackend({
      report_snapshot: () => {
        if (fail) throw "The tree could not be read.";
        return snapshot;
      },
      report_supplement: () => ({}),
      ui_setting_get: () => null,
    });
    render(<ReportViewer kind={reportKind("surname")!} selectedId={null} saved={null} onSavedChanged={() => {}} onPdfAction={() => {}} />);
    await screen.findByText("The tree could not be read.");
    fail = false;
    fireEvent.click(screen.getByRole("button", { name: "Retry report" }));
    await screen.findByTestId("preview");
    expect(backend.callsOf("report_snapshot")).toHaveLength(2);
  });

  it("prints the tree's user information as the preparer lines, blanks dropped", async () => {
    const info = JSON.stringify({ name: " Ann Hale ", address: "1 Main Street\n\nBergen", phone: "", email: "ann@example.org" });
    installFakeBackend({
      report_snapshot: () => snapshot,
      report_supplement: () => ({}),
      ui_setting_get: (args) => (args.name === "user.info" ? info : null),
    });
    render(<ReportViewer kind={reportKind("surname")!} selectedId={null} saved={null} onSavedChanged={() => {}} onPdfAction={() => {}} />);
    await screen.findByTestId("preview");
    expect(built.preparer).toBe("Ann Hale\n1 Main Street\nBergen\nann@example.org");
  });

  describe("printing", () => {
    // The page's constructed style sheets, as the browser keeps them (jsdom
    // has none), and the rules given to them (jsdom's CSS parser drops the
    // page size).
    const rules = new Map<CSSStyleSheet, string>();
    const adoptedRules = () => document.adoptedStyleSheets.map((sheet) => rules.get(sheet));
    beforeEach(() => {
      Object.defineProperty(document, "adoptedStyleSheets", { value: [], writable: true, configurable: true });
      vi.spyOn(CSSStyleSheet.prototype, "replaceSync").mockImplementation(function (this: CSSStyleSheet, text: string) {
        rules.set(this, text);
      });
    });
    afterEach(() => {
      cleanup();
      vi.restoreAllMocks();
      delete (document as { adoptedStyleSheets?: unknown }).adoptedStyleSheets;
    });

    it("prints a landscape report under a constructed page rule, not an inline style element the policy refuses", async () => {
      open("surname");
      await screen.findByTestId("preview");
      expect(adoptedRules()).toEqual(["@page { size: letter portrait; margin: 0; }"]);
      fireEvent.change(screen.getByLabelText("Orientation"), { target: { value: "landscape" } });
      await waitFor(() => expect(adoptedRules()).toEqual(["@page { size: letter landscape; margin: 0; }"]));
      expect([...document.querySelectorAll("style")].filter((style) => style.textContent?.includes("@page"))).toEqual([]);

      const printed: boolean[] = [];
      vi.spyOn(window, "print").mockImplementation(() => printed.push(document.body.classList.contains("printing-report")));
      await waitFor(() => expect((screen.getByRole("button", { name: "Print…" }) as HTMLButtonElement).disabled).toBe(false));
      fireEvent.click(screen.getByRole("button", { name: "Print…" }));
      await waitFor(() => expect(preview.last?.printing).toBe(true));
      act(() => preview.last!.onPrintReady!());
      expect(printed).toEqual([true]);
      expect(adoptedRules()).toEqual(["@page { size: letter landscape; margin: 0; }"]);
      await waitFor(() => expect(preview.last?.printing).toBe(false));
      expect(document.body.classList.contains("printing-report")).toBe(false);
    });

    it("shows the pages drawn for printing and stops when cancelled", async () => {
      open("surname");
      await screen.findByTestId("preview");
      const print = vi.spyOn(window, "print").mockImplementation(() => {});
      await waitFor(() => expect((screen.getByRole("button", { name: "Print…" }) as HTMLButtonElement).disabled).toBe(false));
      fireEvent.click(screen.getByRole("button", { name: "Print…" }));
      await waitFor(() => expect(preview.last?.printing).toBe(true));
      act(() => preview.last!.onPrintProgress!(312, 781));
      expect(screen.getByText("312 of 781 pages drawn for printing")).toBeTruthy();
      expect((screen.getByRole("progressbar", { name: "Pages drawn for printing" }) as HTMLProgressElement).value).toBe(312);
      fireEvent.click(screen.getByRole("button", { name: "Cancel print" }));
      await waitFor(() => expect(preview.last?.printing).toBe(false));
      expect(screen.queryByText(/pages drawn for printing/)).toBeNull();
      expect(screen.getByRole("button", { name: "Print…" })).toBeTruthy();
      expect(print).not.toHaveBeenCalled();
    });
  });
});
