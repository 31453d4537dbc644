import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, renderHook, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../../src/api/fakeBackend";
import { NOT_A_PORTRAIT, PortraitControl } from "../../../../src/portraits/PortraitControl";
import { cropEditsOf, previewType, usePortraitThumbnails } from "../../../../src/persons/portraitThumbnails";


afterEach(() => {
  cleanup();
  uninstallFakeBackend();
});

describe("portrait pictures", () => {
  it("reads preview types and stored crop edits", () => {
    expect(previewType("scan.PNG")).toBe("image/png");
    expect(previewType("notes.md")).toBe("text/plain");
    expect(previewType("tree.ged")).toBeUndefined();
    const none = { rotation: 0, left: 0, top: 0, right: 0, bottom: 0 };
    expect(cropEditsOf('{"left":0.6,"right":0.4}')).toEqual(none);
    expect(cropEditsOf('{"rotation":45}')).toEqual(none);
    expect(cropEditsOf("not json")).toEqual(none);
    expect(cropEditsOf('{"rotation":90,"top":0.25}')).toEqual({ ...none, rotation: 90, top: 0.25 });
  });

  it("asks for many persons' portraits in one call with distinct sorted ids and hides private ones when not asked", async () => {
    const backend = installFakeBackend({
      person_portraits: () => [{ person_id: 3, media_id: 8, guid: "g", file_name: "a.jpg", edits: null, private: true }],
      media_file: () => [1, 2, 3],
    });
    const { result, rerender } = renderHook(({ privateToo }) => usePortraitThumbnails([5, 3, 5, 1], 1, privateToo), {
      initialProps: { privateToo: true },
    });
    await waitFor(() => expect(result.current.privateIds.has(3)).toBe(true));
    expect(backend.callsOf("person_portraits")).toEqual([{ personIds: [1, 3, 5], includePrivate: true }]);
    rerender({ privateToo: false });
    expect(result.current.privateIds.size).toBe(0);
  });

  it("refuses a file that is not a picture and removes a portrait", async () => {
    const backend = installFakeBackend({
      person_portraits: () => [{ person_id: 4, media_id: 8, guid: "g", file_name: "a.jpg", edits: null, private: false }],
      media_file: () => [],
      choose_path: () => "/home/a/notes.txt",
      set_person_portrait: () => null,
    });
    const onChanged = vi.fn();
    render(<PortraitControl personId={4} sex="Female" name="Ada Smith" nameParts={{ given: "Ada", surname: "Smith" }} size={40} revision={1} onChanged={onChanged} />);
    const button = await screen.findByRole("button", { name: /(^|: )Portrait — click for picture options$/ });
    fireEvent.click(button);
    fireEvent.click(screen.getByRole("menuitem", { name: "Add New Picture…" }));
    expect(await screen.findByText(NOT_A_PORTRAIT)).toBeTruthy();
    expect(backend.callsOf("media_add")).toEqual([]);
    expect(backend.callsOf("choose_path")).toEqual([{ kind: "media", save: false }]);

    fireEvent.click(button);
    fireEvent.click(screen.getByRole("menuitem", { name: "Remove Picture" }));
    await waitFor(() => expect(backend.callsOf("set_person_portrait")).toEqual([{ personId: 4, mediaId: null }]));
    await waitFor(() => expect(onChanged).toHaveBeenCalled());
  });

  it("links a picture chosen from the Media Collection", async () => {
    const backend = installFakeBackend({
      person_portraits: () => [],
      list_media: () => [
        { id: 2, guid: "a", file_name: "media/ada.jpg", caption: "Ada at twenty", edits: null, exists: true },
        { id: 3, guid: "b", file_name: "media/letter.pdf", caption: "", edits: null, exists: true },
        { id: 6, guid: "c", file_name: "media/gone.png", caption: "", edits: null, exists: false },
      ],
      set_person_portrait: () => null,
    });
    render(<PortraitControl personId={4} sex="Female" name="Ada Smith" nameParts={{ given: "Ada", surname: "Smith" }} size={40} revision={1} onChanged={() => {}} />);
    fireEvent.click(await screen.findByRole("button", { name: /(^|: )Add a portrait — click for picture options$/ }));
    fireEvent.click(screen.getByRole("menuitem", { name: "Link to Existing Picture…" }));
    const picker = await screen.findByRole("dialog", { name: "Choose a Portrait for Ada Smith" });
    const list = within(picker).getByRole("listbox", { name: "Pictures in the Media Collection" });
    await waitFor(() => expect(within(list).getAllByRole("option")).toHaveLength(2));
    expect(within(list).getByText("File not found")).toBeTruthy();
    fireEvent.change(within(picker).getByPlaceholderText("Find a picture by caption or file name"), { target: { value: "TWENTY" } });
    fireEvent.click(within(list).getByRole("option", { name: "Ada at twenty" }));
    fireEvent.click(within(picker).getByRole("button", { name: "OK" }));
    await waitFor(() => expect(backend.callsOf("set_person_portrait")).toEqual([{ personId: 4, mediaId: 2 }]));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });
});
