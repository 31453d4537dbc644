// The page's entry: applies the stored theme before the first paint, installs
// the error hook and mounts the window's application root.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./shell/AppRoot";
import { applyTheme, getPreference, installErrorHook } from "./shell/pending";

installErrorHook();
applyTheme(String(getPreference("general.theme") ?? "system"));
const root = document.getElementById("root");
if (root)
  createRoot(root).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
