import { afterEach, describe, expect, it } from "vitest";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { errorReport, installErrorHook } from "../../../src/errors/errorHook";
import { trackUiEvent } from "../../../src/errors/usage";

afterEach(() => uninstallFakeBackend());

class TreeLoadError extends Error {}

// A window of its own per test, so each installs its hook afresh.
function freshWindow(): Window {
  return new EventTarget() as unknown as Window;
}

function rejection(reason: unknown): Event {
  return Object.assign(new Event("unhandledrejection"), { reason });
}

describe("the error report", () => {
  it("names an error object's class and keeps its stack; anything else is its text with no stack", () => {
    const error = new TreeLoadError("boom");
    expect(errorReport(error)).toEqual({ message: "TreeLoadError: boom", stack: error.stack });
    expect(errorReport(new TypeError("x is undefined")).message).toBe("TypeError: x is undefined");
    expect(errorReport("plain text")).toEqual({ message: "plain text", stack: null });
    expect(errorReport(undefined)).toEqual({ message: "undefined", stack: null });
  });
});

describe("installErrorHook", () => {
  it("reports errors and rejections once each, however often it is installed, and swallows a refused report", async () => {
    const backend = installFakeBackend({
      report_ui_error: () => {
        throw "Command report_ui_error is not available yet";
      },
    });
    const page = freshWindow();
    installErrorHook(page);
    installErrorHook(page);
    page.dispatchEvent(new ErrorEvent("error", { message: "Script error." }));
    page.dispatchEvent(new ErrorEvent("error", { error: new RangeError("too deep"), message: "ignored" }));
    page.dispatchEvent(rejection("plain text"));
    page.dispatchEvent(rejection(undefined));
    await Promise.resolve();
    expect(backend.callsOf("report_ui_error").map((call) => [call.message, call.stack === null])).toEqual([
      ["Script error.", true],
      ["RangeError: too deep", false],
      ["plain text", true],
      ["undefined", true],
    ]);
  });

  it("does not cancel the page's own handling of the event", () => {
    installFakeBackend({ report_ui_error: () => null });
    const page = freshWindow();
    installErrorHook(page);
    const event = new ErrorEvent("error", { message: "x", cancelable: true });
    page.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
  });
});

describe("trackUiEvent", () => {
  it("sends the event's name and props, an empty object when it has none", async () => {
    const backend = installFakeBackend({ track_ui_event: () => null });
    trackUiEvent({ name: "chart_exported", props: { chart: "fan", format: "svg" } });
    trackUiEvent({ name: "book_exported" });
    expect(backend.callsOf("track_ui_event")).toEqual([
      { name: "chart_exported", props: { chart: "fan", format: "svg" } },
      { name: "book_exported", props: {} },
    ]);
  });
});
