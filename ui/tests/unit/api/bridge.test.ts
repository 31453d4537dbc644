import { afterEach, describe, expect, it, vi } from "vitest";
import {
  backendAvailable,
  currentWindowLabel,
  httpTransport,
  installTransport,
  invoke,
  invokeIfAvailable,
  listen,
  NO_BACKEND_TEXT,
} from "../../../src/api/bridge";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";

afterEach(() => {
  uninstallFakeBackend();
  vi.unstubAllGlobals();
});

describe("the page without a back end", () => {
  it("refuses commands at once, calls nothing through invokeIfAvailable and delivers no events", async () => {
    const fetch = vi.fn();
    vi.stubGlobal("fetch", fetch);
    expect(backendAvailable).toBe(false);
    await expect(invoke("tree_info")).rejects.toBe(NO_BACKEND_TEXT);
    await expect(invokeIfAvailable("user_preferences")).resolves.toBeUndefined();
    const handler = vi.fn();
    listen("tree-changed", handler)();
    expect(fetch).not.toHaveBeenCalled();
    expect(currentWindowLabel()).toBe("main");
  });
});

describe("the web host's transport", () => {
  it("opens the window named in its address once, sends JSON arguments with the token and reads refusals as their text", async () => {
    history.replaceState(null, "", "/?window=abc");
    const beacons: string[] = [];
    vi.stubGlobal("navigator", { sendBeacon: (url: string) => beacons.push(url) });
    const requests: { url: string; init: RequestInit | undefined }[] = [];
    vi.stubGlobal("fetch", async (url: string, init?: RequestInit) => {
      requests.push({ url, init });
      if (url === "/window") return Response.json({ label: "tree-2", token: "abc" });
      if (url === "/ipc/get_person") return Response.json("Query returned no rows", { status: 422 });
      return Response.json({ name: "Ünïcode" });
    });
    installTransport(httpTransport);
    expect(backendAvailable).toBe(true);

    await expect(invoke("tree_info", { personId: 3 })).resolves.toEqual({ name: "Ünïcode" });
    await expect(invoke("get_person", { id: 9 })).rejects.toBe("Query returned no rows");
    const opened = requests.filter((r) => r.url === "/window");
    expect(opened.map((r) => r.init?.body)).toEqual(['{"token":"abc"}']);
    expect(sessionStorage.getItem("quorvel-window-token")).toBe("abc");
    window.dispatchEvent(new Event("pagehide"));
    expect(beacons).toEqual(["/window/close?window=abc"]);
    const call = requests.find((r) => r.url === "/ipc/tree_info")!;
    expect(call.init?.body).toBe('{"personId":3}');
    expect((call.init?.headers as Record<string, string>)["Quorvel-Window"]).toBe("abc");
    expect(currentWindowLabel()).toBe("tree-2");
  });

  it("sends a byte argument as the body and the rest, ASCII-escaped, in the header", async () => {
    let sent: RequestInit | undefined;
    vi.stubGlobal("fetch", async (url: string, init?: RequestInit) => {
      if (url === "/window") return Response.json({ label: "main", token: "t" });
      sent = init;
      return new Response(new Uint8Array([7, 8]), { headers: { "Content-Type": "application/octet-stream" } });
    });
    installTransport(httpTransport);
    const bytes = new Uint8Array([1, 2, 3]);
    await expect(invoke("chart_export_png", { path: "/tmp/å.png", bytes })).resolves.toEqual(new Uint8Array([7, 8]));
    const headers = sent?.headers as Record<string, string>;
    expect(sent?.body).toBe(bytes);
    expect(headers["Content-Type"]).toBe("application/octet-stream");
    expect(headers["Quorvel-Args"]).toBe('{"path":"/tmp/\\u00e5.png"}');
  });
});

describe("listen", () => {
  it("stops delivering when stopped before the subscription was registered", async () => {
    const backend = installFakeBackend();
    const handler = vi.fn();
    listen("windows-changed", handler)();
    await Promise.resolve();
    backend.emit("windows-changed");
    expect(handler).not.toHaveBeenCalled();
  });
});

describe("the native window's transport", () => {
  it("is chosen by the program's own origin, calls without a token and takes the events evaluated into its page", async () => {
    vi.resetModules();
    vi.stubGlobal("location", new URL("quorvel://localhost/index.html"));
    const requests: { url: string; init: RequestInit | undefined }[] = [];
    vi.stubGlobal("fetch", async (url: string, init?: RequestInit) => {
      requests.push({ url, init });
      if (url === "/window") return Response.json({ label: "tree-1" });
      return Response.json("tree-1");
    });
    const bridge = await import("../../../src/api/bridge");
    expect(bridge.isNativeWindow()).toBe(true);
    bridge.installTransport(bridge.nativeTransport);

    await expect(bridge.invoke("tree_info", { personId: 3 })).resolves.toBe("tree-1");
    expect(bridge.currentWindowLabel()).toBe("tree-1");
    const call = requests.find((r) => r.url === "/ipc/tree_info")!;
    expect(call.init?.headers).not.toHaveProperty("Quorvel-Window");
    expect(requests.find((r) => r.url === "/window")?.init?.body).toBeUndefined();

    const menu: unknown[] = [];
    const drops: unknown[] = [];
    const stopMenu = bridge.listen("menu-command", (payload) => menu.push(payload));
    const stopDrop = bridge.listen("drag-drop", (payload) => drops.push(payload));
    await Promise.resolve();
    const evaluate = (globalThis as { __quorvelEvent?: (event: string, payload: unknown) => void }).__quorvelEvent!;
    evaluate("menu-command", { window: "tree-1", id: "edit-undo" });
    evaluate("drag-drop", { paths: ["/home/a/Smith.ged"] });
    evaluate("tree-changed", null);
    stopMenu();
    await Promise.resolve();
    evaluate("menu-command", { window: "tree-1", id: "edit-redo" });
    expect(menu).toEqual([{ window: "tree-1", id: "edit-undo" }]);
    expect(drops).toEqual([{ paths: ["/home/a/Smith.ged"] }]);
    // The host asks whether a drop would be taken: only while one listens.
    const listens = (globalThis as { __quorvelListens?: (event: string) => boolean }).__quorvelListens!;
    expect(listens("drag-drop")).toBe(true);
    expect(listens("menu-command")).toBe(false);
    stopDrop();
    await Promise.resolve();
    expect(listens("drag-drop")).toBe(false);
  });
});
