import { describe, expect, it } from "vitest";
import { backgroundReadsMayRun, holdBackgroundReads } from "../../../src/api/backgroundReads";

// Whether a promise has settled by the time the queued reactions have run.
async function settled(promise: Promise<void>): Promise<boolean> {
  let done = false;
  void promise.then(() => (done = true));
  await new Promise((resolve) => setTimeout(resolve, 0));
  return done;
}

describe("background reads", () => {
  it("run at once when nothing holds them back", async () => {
    expect(await settled(backgroundReadsMayRun())).toBe(true);
  });

  it("wait for the last of several holds, and a hold let go twice counts once", async () => {
    const first = holdBackgroundReads();
    const second = holdBackgroundReads();
    const waiting = backgroundReadsMayRun();
    first();
    first();
    expect(await settled(waiting)).toBe(false);
    expect(await settled(backgroundReadsMayRun())).toBe(false);
    second();
    expect(await settled(waiting)).toBe(true);
    expect(await settled(backgroundReadsMayRun())).toBe(true);
  });
});
