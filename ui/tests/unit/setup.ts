// Shared by every unit test file: each test starts from an empty page.
import { afterEach } from "vitest";
import { cleanup } from "@testing-library/react";

afterEach(() => cleanup());
