// What the application root mounts for the start-up questions and the
// update progress: the usage question first, the update question only once
// it has settled, and the progress panel throughout. Nothing runs outside
// the desktop program.
import { useState } from "react";
import { backendAvailable } from "../api/bridge";
import { UpdatePrompt } from "./UpdatePrompt";
import { UpdateProgressPanel } from "./UpdateProgressPanel";
import { UsagePrompt } from "./UsagePrompt";

export function StartupPrompts() {
  const [usageSettled, setUsageSettled] = useState(false);
  if (!backendAvailable) return null;
  return (
    <>
      <UsagePrompt onSettled={() => setUsageSettled(true)} />
      {usageSettled && <UpdatePrompt />}
      <UpdateProgressPanel />
    </>
  );
}
