import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { RecordAttachments } from "../../../src/panels/RecordAttachments";


afterEach(() => {
  uninstallFakeBackend();
  vi.restoreAllMocks();
});

const place = { kind: "place", id: 4 };

describe("the record attachments", () => {
  it("adds a web link, opens only http links, and puts a refused edit back", async () => {
    const links = [{ id: 1, target: place, title: "Parish", url: "ftp://files.example.org" }];
    const backend = installFakeBackend({
      list_web_links: () => links,
      list_tasks: () => [{ id: 9, text: "Visit", complete: false, priority: 1, due_date: null }],
      save_web_link: (args) => {
        if (args.id !== null) throw "The web link no longer exists in this tree";
        links.push({ id: 2, target: place, title: args.title as string, url: args.url as string });
        return 2;
      },
    });
    const onChanged = vi.fn();
    render(<RecordAttachments target={place} revision={1} onChanged={onChanged} />);
    expect(await screen.findByRole("tab", { name: "Web Links (1)" })).toBeTruthy();
    expect(screen.getByRole("tab", { name: "Tasks (1)" }).title).toBe("Open research tasks on this place");
    const go = screen.getByRole("button", { name: "Go" }) as HTMLButtonElement;
    expect([go.disabled, go.title]).toEqual([true, "Only http and https links can be opened"]);

    fireEvent.change(screen.getByLabelText("New web link name"), { target: { value: " Map " } });
    fireEvent.change(screen.getByLabelText("New web link address"), { target: { value: " https://maps.example.org/x " } });
    fireEvent.click(screen.getByRole("button", { name: "New" }));
    expect(await screen.findByRole("tab", { name: "Web Links (2)" })).toBeTruthy();
    expect(backend.callsOf("save_web_link")[0]).toEqual({ id: null, target: place, title: "Map", url: "https://maps.example.org/x" });
    expect(onChanged).toHaveBeenCalled();

    const name = screen.getByLabelText("Name of Parish") as HTMLInputElement;
    fireEvent.change(name, { target: { value: "Church" } });
    fireEvent.blur(name);
    expect((await screen.findByRole("alert")).textContent).toContain("The web link no longer exists in this tree");
    await waitFor(() => expect(name.value).toBe("Parish"));
  });

  it("hides completed tasks and says so", async () => {
    installFakeBackend({
      list_web_links: () => [],
      list_tasks: () => [{ id: 9, text: "Visit", complete: true, priority: 1, due_date: null }],
    });
    render(<RecordAttachments target={place} revision={1} initialPart="tasks" />);
    expect(await screen.findByText("Every task on this place is completed. Tick Show completed to see them.")).toBeTruthy();
    fireEvent.click(screen.getByRole("checkbox", { name: "Show completed (1)" }));
    expect(screen.getByRole("row", { name: /Visit/ }).className).toBe("is-complete");
  });
});
