// The Media workspace against the fake back end: the collection's count,
// filters and empty message, the pager of an item hidden by the filters,
// image edits saved with the categories, the slideshow's keys, and the
// repair of moved files that waits for the user's pick.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import MediaWorkspace from "../../../src/media/workspace/MediaWorkspace";
import { clearMediaCaches } from "../../../src/media/workspace/mediaFiles";
import { MediaPreview } from "../../../src/media/workspace/MediaPreview";
import { setPreferences } from "../../../src/prefs/store";

// The PDF renderer needs a real browser; this stand-in shows what it was given.
vi.mock("../../../src/pdf/preview/PdfPreview", () => ({
  PdfPreview: ({ bytes }: { bytes: Uint8Array | null }) => <p>{`PDF of ${bytes?.length ?? 0} bytes`}</p>,
}));

const item = (id: number, file_name: string, caption: string | null, more: Record<string, unknown> = {}) => ({
  id,
  guid: `g${id}`,
  file_name,
  caption,
  description: null,
  date_text: null,
  private: false,
  exists: true,
  size: 3000,
  uses: 1,
  edits: null,
  ...more,
});
const NONE = { rotation: 0 as const, left: 0, top: 0, right: 0, bottom: 0 };

function backend(more: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  return installFakeBackend({
    list_media: () => [item(1, "media/wedding.jpg", "Wedding"), item(2, "media/farm.png", "Farm", { uses: 0 }), item(3, "/gone/letter.pdf", "Letter", { exists: false })],
    media_presentations: () => [{ id: 1, categories: ["Family"], edits: NONE }, { id: 2, categories: [], edits: NONE }, { id: 3, categories: [], edits: NONE }],
    media_file: () => [1, 2, 3],
    media_usage: () => [],
    get_record_note: () => null,
    list_web_links: () => [],
    list_tasks: () => [],
    media_save_presentation: () => null,
    ...more,
  });
}

const tile = (name: string) => screen.getByTitle(`${name} — double-click or press Enter twice to open`);

// jsdom's Blob cannot hand out its bytes as the browsers' does; FileReader can.
Blob.prototype.arrayBuffer ??= function (this: Blob) {
  return new Promise<ArrayBuffer>((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.readAsArrayBuffer(this);
  });
};

// The page has no object addresses of its own; these stand in and note what is released.
const revoked: string[] = [];
const { createObjectURL, revokeObjectURL } = URL;
beforeEach(() => {
  revoked.length = 0;
  URL.createObjectURL = () => "blob:preview";
  URL.revokeObjectURL = (address: string) => void revoked.push(address);
});
afterEach(() => {
  uninstallFakeBackend();
  clearMediaCaches();
  URL.createObjectURL = createObjectURL;
  URL.revokeObjectURL = revokeObjectURL;
});

describe("the Media workspace", () => {
  it("shows an item's date as every screen shows dates, not as it is stored", async () => {
    backend({ list_media: () => [item(1, "media/wedding.jpg", "Wedding", { date_text: "@#DHEBREW@ 1 TSH 5780" }), item(2, "media/farm.png", "Farm", { date_text: "@#DJULIAN@ ABT 1750" })] });
    render(<MediaWorkspace revision={0} personId={null} onChanged={() => {}} onPerson={() => {}} />);
    await screen.findByText("2 items");
    expect(within(tile("Wedding")).getByText("01 Tishrei 5780 (Hebrew)")).toBeTruthy();
    expect(within(tile("Farm")).getByText("Abt. 1750 (Julian)")).toBeTruthy();
  });

  it("counts what the filters show, names the missing files and clears the filters but not the grouping", async () => {
    backend();
    render(<MediaWorkspace revision={0} personId={null} onChanged={() => {}} onPerson={() => {}} />);
    await screen.findByText("3 items");
    expect(screen.getByText("1 file is missing. Their records and links are kept.")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Type"), { target: { value: "Unlinked" } });
    expect(screen.getByText("1 item of 3")).toBeTruthy();
    expect(tile("Farm")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Group by"), { target: { value: "Type" } });
    expect(screen.getByRole("heading", { name: "Photos (1)" })).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Find media"), { target: { value: "nothing like it" } });
    fireEvent.click(screen.getByRole("button", { name: "Clear the filters" }));
    expect(screen.getByText("3 items")).toBeTruthy();
    expect((screen.getByLabelText("Group by") as HTMLSelectElement).value).toBe("Type");
    expect(screen.getByRole("heading", { name: "Photos (2)" })).toBeTruthy();
  });

  it("draws only the tiles near the view of a large collection", async () => {
    backend({ list_media: () => Array.from({ length: 600 }, (_, at) => item(at + 1, `media/photo-${at + 1}.jpg`, `Photo ${at + 1}`)), media_presentations: () => [] });
    render(<MediaWorkspace revision={0} personId={null} onChanged={() => {}} onPerson={() => {}} />);
    await screen.findByText("600 items");
    const drawn = document.querySelectorAll(".media-tile").length;
    expect(drawn).toBeGreaterThan(0);
    expect(drawn).toBeLessThan(100);
    expect(tile("Photo 1")).toBeTruthy();
  });

  it("adds a file for the current person, keeps the form when the copy fails, and selects the new item", async () => {
    let added = false;
    const fake = backend({
      list_media: () => (added ? [item(1, "media/wedding.jpg", "Wedding"), item(9, "media/new.png", "Harbour")] : [item(1, "media/wedding.jpg", "Wedding")]),
      get_person: () => ({ id: 7, names: [{ given: "Ada", surname: "King", preferred: true }], facts: [{ id: 70, name: "Birth", date_raw: null }], spouses: [] }),
      media_add: (args) => {
        if (args.sourcePath === "/photos/missing.png") throw new Error("File not found: /photos/missing.png");
        added = true;
        return { id: 9 };
      },
    });
    render(<MediaWorkspace revision={0} personId={7} onChanged={() => {}} onPerson={() => {}} />);
    await screen.findByText("1 item");
    fireEvent.click(screen.getByRole("button", { name: "Add media" }));
    const dialog = screen.getByRole("dialog", { name: "Add media" });
    const copy = within(dialog).getByRole("button", { name: "Copy and add file" }) as HTMLButtonElement;
    expect(copy.disabled).toBe(true);
    fireEvent.change(within(dialog).getByRole("textbox", { name: /^Source file path/ }), { target: { value: " /photos/missing.png " } });
    fireEvent.change(within(dialog).getByRole("textbox", { name: "Caption" }), { target: { value: "Harbour" } });
    expect(await within(dialog).findByRole("option", { name: "Birth · undated" })).toBeTruthy();
    expect((within(dialog).getByLabelText("Evidence supports") as HTMLSelectElement).value).toBe("person:7");
    await act(async () => fireEvent.click(copy));
    expect(within(dialog).getByRole("alert").textContent).toContain("File not found: /photos/missing.png");
    expect((within(dialog).getByRole("textbox", { name: "Caption" }) as HTMLInputElement).value).toBe("Harbour");
    fireEvent.change(within(dialog).getByRole("textbox", { name: /^Source file path/ }), { target: { value: "/photos/harbour.png" } });
    await act(async () => fireEvent.click(copy));
    expect(fake.callsOf("media_add").at(-1)).toEqual({ sourcePath: "/photos/harbour.png", target: { kind: "person", id: 7 }, caption: "Harbour" });
    expect(screen.queryByRole("dialog", { name: "Add media" })).toBeNull();
    expect((await screen.findByTitle("Harbour — double-click or press Enter twice to open")).getAttribute("aria-pressed")).toBe("true");
  });

  it("says when the opened item is outside the filter and then disables the pager", async () => {
    backend();
    render(<MediaWorkspace revision={0} personId={null} onChanged={() => {}} onPerson={() => {}} />);
    await screen.findByText("3 items");
    fireEvent.click(tile("Wedding"));
    fireEvent.keyDown(tile("Wedding"), { key: "Enter" });
    expect(screen.getByText("1 of 3")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    expect(await screen.findByRole("heading", { name: "Farm" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "‹ Back to the collection" }));
    fireEvent.change(screen.getByLabelText("Type"), { target: { value: "Documents" } });
    fireEvent.click(screen.getByRole("button", { name: "Detail" }));
    expect(screen.getByText("Not in the current filter")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Previous" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Next" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("saves turned and cropped edits with the categories, and refuses a crop that leaves nothing", async () => {
    const fake = backend();
    render(<MediaWorkspace revision={0} personId={null} openItemId={1} onChanged={() => {}} onPerson={() => {}} />);
    await screen.findByRole("heading", { name: "Wedding" });
    fireEvent.click(screen.getByTitle("Rotate left 90°"));
    fireEvent.click(screen.getByTitle("Crop: edit the crop margins"));
    expect(document.activeElement).toBe(screen.getByLabelText("Crop left (%)"));
    fireEvent.change(screen.getByLabelText("Crop top (%)"), { target: { value: "70" } });
    fireEvent.change(screen.getByLabelText("Crop bottom (%)"), { target: { value: "30" } });
    expect(screen.getByRole("alert").textContent).toBe("Each crop must be 0–99%, and opposite edges together must leave part of the picture.");
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Crop bottom (%)"), { target: { value: "10" } });
    expect(screen.getByText("Unsaved image edits")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Edit" }));
    fireEvent.change(screen.getByRole("textbox", { name: /^Categories, one per line/ }), { target: { value: " Family \n\nWeddings " } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save" })));
    expect(fake.callsOf("media_save_presentation")).toEqual([{ input: { id: 1, categories: ["Family", "Weddings"], edits: { rotation: 270, left: 0, top: 0.7, right: 0, bottom: 0.1 } } }]);
  });

  it("keeps Save metadata off while the date is refused and saves the date the check accepted", async () => {
    const fake = backend({
      date_check: ({ text }) =>
        text === "31 Feb 1850"
          ? { normalized: null, error: '"31 Feb 1850" is not a valid calendar date.', notes: [] }
          : { normalized: "ABT 1850", error: null, notes: [] },
      save_media: () => null,
    });
    render(<MediaWorkspace revision={0} personId={null} openItemId={1} onChanged={() => {}} onPerson={() => {}} />);
    await screen.findByRole("heading", { name: "Wedding" });
    const date = screen.getByRole("textbox", { name: /^Date/ });
    const saveButton = screen.getByRole("button", { name: "Save metadata" }) as HTMLButtonElement;
    fireEvent.change(date, { target: { value: "31 Feb 1850" } });
    await act(async () => fireEvent.blur(date));
    expect(screen.getByText('"31 Feb 1850" is not a valid calendar date.')).toBeTruthy();
    expect(saveButton.disabled).toBe(true);
    await act(async () => fireEvent.submit(saveButton.closest("form")!));
    expect(fake.callsOf("save_media")).toEqual([]);
    fireEvent.change(date, { target: { value: "circa 1850" } });
    await act(async () => fireEvent.blur(date));
    expect(saveButton.disabled).toBe(false);
    await act(async () => fireEvent.click(saveButton));
    expect(fake.callsOf("save_media")).toEqual([{ id: 1, caption: "Wedding", description: null, dateText: "Abt. 1850", private: false }]);
  });

  it("plays the filtered photos from the selected one, steps with the arrows and pauses with Space", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      backend();
      render(<MediaWorkspace revision={0} personId={null} onChanged={() => {}} onPerson={() => {}} />);
      await screen.findByText("3 items");
      fireEvent.click(tile("Farm"));
      fireEvent.click(screen.getAllByRole("button", { name: "Slideshow" })[0]!);
      const show = screen.getByRole("dialog", { name: "Slideshow" });
      expect(within(show).getByText("Farm · 2 / 2")).toBeTruthy();
      fireEvent.keyDown(window, { key: "ArrowRight" });
      expect(within(show).getByText("Wedding · 1 / 2")).toBeTruthy();
      await act(async () => vi.advanceTimersByTime(5_000));
      expect(within(show).getByText("Farm · 2 / 2")).toBeTruthy();
      fireEvent.keyDown(window, { key: " " });
      expect(within(show).getByRole("button", { name: "Play" })).toBeTruthy();
      await act(async () => vi.advanceTimersByTime(10_000));
      expect(within(show).getByText("Farm · 2 / 2")).toBeTruthy();
      fireEvent.keyDown(within(show).getByLabelText("Seconds per slide"), { key: "ArrowLeft" });
      expect(within(show).getByText("Farm · 2 / 2")).toBeTruthy();
    } finally {
      vi.useRealTimers();
    }
  });

  it("relinks a mismatched file only after the user picks it", async () => {
    const fake = backend({
      media_repair_preview: () => [
        { id: 3, expected_path: "/gone/letter.pdf", source_path: "/new/letter.pdf", candidates: ["/new/letter.pdf", "/new/LETTER.PDF"], status: "mismatch", chosen: false },
        { id: 4, expected_path: "/gone/map.png", source_path: null, candidates: [], status: "missing", chosen: false },
      ],
      media_repair_batch: () => 1,
    });
    const changed = vi.fn();
    render(<MediaWorkspace revision={0} personId={null} onChanged={changed} onPerson={() => {}} />);
    await screen.findByText("3 items");
    fireEvent.click(screen.getByRole("button", { name: "Repair paths from a folder…" }));
    const dialog = screen.getByRole("dialog", { name: "Find missing media" });
    fireEvent.change(within(dialog).getByLabelText("Replacement folder"), { target: { value: "/new" } });
    await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Preview path repairs" })));
    const relink = within(dialog).getByRole("checkbox", { name: "Relink /gone/letter.pdf" }) as HTMLInputElement;
    expect([relink.checked, relink.disabled]).toEqual([false, true]);
    expect((within(dialog).getByRole("checkbox", { name: "Relink /gone/map.png" }) as HTMLInputElement).disabled).toBe(true);
    expect(within(dialog).getAllByText("No matching file in this folder.")).toHaveLength(1);
    const relinkAll = within(dialog).getByRole("button", { name: "Copy and relink accepted files" }) as HTMLButtonElement;
    expect(relinkAll.disabled).toBe(true);
    fireEvent.change(within(dialog).getByLabelText("Replacement for /gone/letter.pdf"), { target: { value: "/new/LETTER.PDF" } });
    expect(relink.checked).toBe(true);
    await act(async () => fireEvent.click(relinkAll));
    expect(fake.callsOf("media_repair_batch")).toEqual([
      { rows: [{ id: 3, expected_path: "/gone/letter.pdf", source_path: "/new/LETTER.PDF", candidates: ["/new/letter.pdf", "/new/LETTER.PDF"], status: "mismatch", chosen: true }] },
    ]);
    expect(changed).toHaveBeenCalled();
    expect(screen.queryByRole("dialog", { name: "Find missing media" })).toBeNull();
  });

  it("shows the classic columns with the empty detail card", async () => {
    await act(() => setPreferences({ "general.interface": "classic" }));
    backend();
    render(<MediaWorkspace revision={0} personId={null} onChanged={() => {}} onPerson={() => {}} />);
    await screen.findByText("3 items");
    expect(screen.getByRole("heading", { name: "Media details" })).toBeTruthy();
    expect(screen.getByText("File not found · 1 uses")).toBeTruthy();
    expect(screen.getByRole("option", { name: "All categories" })).toBeTruthy();
  });
});

describe("the preview of one item", () => {
  it.each([
    [item(1, "/gone/a.png", null, { exists: false }), "File not found. Relink this attachment to restore its local preview."],
    [item(2, "media/scan.heic", null), "No preview for HEIC files. The attachment is kept; open it in another application to view it."],
    [item(3, "media/README", null), "No preview. The attachment is kept; open it in another application to view it."],
  ])("explains why %s is not shown", (shown, text) => {
    const fake = backend();
    render(<MediaPreview item={shown} edits={NONE} />);
    expect(screen.getByText(text)).toBeTruthy();
    expect(fake.callsOf("media_file")).toHaveLength(0);
  });

  it("shows a picture from its bytes and releases its address when it goes", async () => {
    backend();
    const view = render(<MediaPreview item={item(4, "media/photo.png", null)} edits={NONE} />);
    expect(screen.getByText("Loading preview…")).toBeTruthy();
    expect((await screen.findByRole("img", { name: "Research attachment" })).getAttribute("src")).toBe("blob:preview");
    view.unmount();
    expect(revoked).toEqual(["blob:preview"]);
  });

  it.each([
    ["media/letter.PDF", [37, 80, 68, 70], "PDF of 4 bytes"],
    ["media/notes.md", [...new TextEncoder().encode("Baptised <b>4 May</b> 1851 \u2014 St Mary’s")], "Baptised <b>4 May</b> 1851 — St Mary’s"],
  ])("draws the document %s in the page itself, in no frame and with no object address", async (file, bytes, text) => {
    backend({ media_file: () => bytes });
    const view = render(<MediaPreview item={item(7, file, "Letter")} edits={NONE} />);
    const preview = await screen.findByRole("document", { name: "Document preview" });
    expect(preview.textContent).toBe(text);
    expect(document.querySelector("iframe, b")).toBeNull();
    view.unmount();
    expect(revoked).toEqual([]);
  });

  it("says why a file could not be shown", async () => {
    installFakeBackend({ media_file: () => Promise.reject(new Error("Preview limit is 16 MiB")) });
    render(<MediaPreview item={item(6, "media/huge.jpg", "Huge")} edits={NONE} />);
    expect((await screen.findByRole("alert")).textContent).toBe("Could not show this file. Preview limit is 16 MiB");
  });
});
