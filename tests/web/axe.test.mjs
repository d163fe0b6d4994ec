// SPDX-License-Identifier: GPL-3.0-or-later
// axe-core's checks of the page: every WCAG A and AA rule and its best
// practices, as the page opens, while playing, with the report showing and
// once the game has ended, on a desktop and on a phone.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { clickItem, expect, openGame, test } from './rig.mjs';

const axe = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// Run from the browser's tools, which the page's policy does not hold back.
async function violations(page) {
    await page.evaluate(axe);
    const found = await page.evaluate(() => window.axe.run(document, {
        runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] },
    }));
    return found.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

for (const [name, screen] of [
    ['a desktop', { viewport: { width: 1280, height: 800 } }],
    ['a phone', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
]) {
    test.describe(`on ${name}`, () => {
        test.use(screen);

        test('no violation of WCAG A or AA, nor of the best practices', async ({ page }) => {
            // On the real clock: axe's own work waits on timers.
            await openGame(page);
            expect(await violations(page), 'as it opens').toEqual([]);
            await clickItem(page, 'NormalOption');
            await clickItem(page, 'StartButton');
            expect(await violations(page), 'while playing').toEqual([]);
            await page.evaluate(() => {
                const form = document.getElementById('ThokForm');
                for (let i = 0; i < 3300 && !document.getElementById('report').open; ++i)
                    form.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, isPrimary: true, button: 0 }));
            });
            await expect(page.locator('#report')).toBeVisible();
            expect(await violations(page), 'with the report').toEqual([]);
            await page.getByRole('button', { name: 'OK' }).click();
            await expect(page.locator('#ended')).toBeVisible();
            expect(await violations(page), 'once ended').toEqual([]);
        });
    });
}
