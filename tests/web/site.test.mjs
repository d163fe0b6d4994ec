// SPDX-License-Identifier: GPL-3.0-or-later
// The site as a whole: installable, offline after one visit, keeping nothing,
// asking nothing of any other origin, and shown by Firefox as by Chromium.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { captionOffsets, clickAt, clickItem, desktop, expect, keep, openGame, placeFly, score, test } from './rig.mjs';
import { decodePng } from './png.mjs';

test('a second load with the network off plays', async ({ page, context }) => {
    await openGame(page);
    await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
    });
    await context.setOffline(true);
    await page.reload();
    await page.waitForSelector('html[data-ready]', { state: 'attached' });
    expect(await page.evaluate(() => navigator.serviceWorker.controller !== null)).toBe(true);
    await clickItem(page, 'NormalOption');
    await clickItem(page, 'StartButton');
    await placeFly(page, [250, 300]);
    await clickAt(page, [265, 316]);
    expect(await score(page)).toBe(100);
    await expect(page.locator('#SplatImage')).toBeVisible();
    // The faces came from the cache too.
    expect(await page.evaluate(() => [...document.fonts].filter((f) => f.status === 'loaded').length)).toBe(2);
});

test('nothing kept but the page\'s own files', async ({ page }) => {
    await openGame(page);
    await clickAt(page, [10, 430]);
    await clickItem(page, 'EasyOption');
    await clickItem(page, 'StartButton');
    await page.waitForTimeout(900);
    const kept = await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        const caches = await window.caches.keys();
        const cached = (await (await window.caches.open(caches[0])).keys()).map((r) => new URL(r.url).pathname);
        return {
            cookie: document.cookie,
            local: localStorage.length,
            session: sessionStorage.length,
            databases: (await indexedDB.databases()).length,
            caches: caches.length,
            cached,
        };
    });
    expect({ ...kept, cached: undefined }).toEqual({ cookie: '', local: 0, session: 0, databases: 0, caches: 1, cached: undefined });
    const site = fs.readdirSync(process.env.THOK_WEB_SITE).filter((name) => name !== 'sw.js');
    expect(kept.cached.sort()).toEqual(['/', ...site.map((name) => `/${name}`)].sort());
});

test.describe('the policy', () => {
    // The refusal the test provokes is reported in the console.
    test.use({ allowedErrors: [/Content Security Policy/] });
    test('a policy that allows only the page\'s own files', async ({ page }) => {
        await openGame(page);
        const policy = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content');
        expect(policy).toContain("default-src 'self'");
        expect(policy).toContain("script-src 'self' 'wasm-unsafe-eval'");
        expect(policy).not.toContain('unsafe-inline');
        expect(await page.locator('script:not([src])').count()).toBe(0);
        // Nor inline styles: the markup as served holds none.
        const markup = fs.readFileSync(path.join(process.env.THOK_WEB_SITE, 'index.html'), 'utf8');
        expect(markup).not.toMatch(/<style|\sstyle=/);
        // The policy holds: a script from elsewhere is refused, and says so.
        const refused = await page.evaluate(() => new Promise((resolve) => {
            document.addEventListener('securitypolicyviolation', (event) => resolve(event.violatedDirective), { once: true });
            const script = document.createElement('script');
            script.textContent = 'window.ran = true';
            document.head.append(script);
        }));
        expect(refused).toMatch(/^script-src/);
        expect(await page.evaluate(() => window.ran)).toBeUndefined();
    });
});

test('installable: the manifest, its icons made from the fly, and a favicon', async ({ page, request }) => {
    await openGame(page);
    const manifest = await (await request.get('manifest.webmanifest')).json();
    expect(manifest).toMatchObject({ name: 'Thok the fly', display: 'standalone', background_color: '#ffffff' });
    const fly = decodePng(fs.readFileSync(path.join(process.env.THOK_WEB_SITE, 'fly-1x.png')));
    expect(fly.width).toBeGreaterThan(0);
    for (const [size, file] of [[192, 'icon-192.png'], [512, 'icon-512.png']]) {
        expect(manifest.icons).toContainEqual({ src: file, sizes: `${size}x${size}`, type: 'image/png' });
        const icon = decodePng(fs.readFileSync(path.join(process.env.THOK_WEB_SITE, file)));
        expect([icon.width, icon.height]).toEqual([size, size]);
        // The white around the fly is cut out: the corners are clear.
        expect(icon.rgba[3]).toBe(0);
        expect(icon.rgba[icon.rgba.length - 1]).toBe(0);
    }
    const favicon = await page.locator('link[rel=icon]').getAttribute('href');
    expect((await request.get(favicon)).headers()['content-type']).toBe('image/png');
});

test('Firefox shows the opening page as the desktop does', async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'thok-firefox-'));
    const shotPath = path.join(profile, 'opening.png');
    try {
        execFileSync('/usr/bin/firefox-esr', ['--headless', '--no-remote', '--profile', profile, '--window-size=600,500',
            '--screenshot', shotPath, test.info().project.use.baseURL], { timeout: 60_000, stdio: 'ignore' });
        const bytes = fs.readFileSync(shotPath);
        keep('firefox-opening.png', bytes);
        const shot = decodePng(bytes);
        const offsets = captionOffsets(shot, desktop(1), 1);
        keep('captions-firefox.json', JSON.stringify(offsets, null, 1));
        for (const { name, off, mine, theirs } of offsets)
            expect(off, `${name}: Firefox ${JSON.stringify(mine)}, desktop ${JSON.stringify(theirs)}`).toBeLessThanOrEqual(2);
    } finally {
        fs.rmSync(profile, { recursive: true, force: true });
    }
});
