<path d="M29.2,11.6 L28.4,9.8 M31,11.2 L30.9,9.2 M32.8,11.4 L33.5,9.6" fill="none" stroke="#1d1526" stroke-width="0.9"/>
<g transform="translate(24.5,8.5) rotate(-20)">
  <path d="M0,0 C-3.5,-3 -5,1.5 -2.5,2.5 C-1.2,3 -0.4,1.6 0,0 C0.4,1.6 1.2,3 2.5,2.5 C5,1.5 3.5,-3 0,0 Z" fill="#ffffff" stroke-width="0.9"/>
  <circle cx="0" cy="0.3" r="1.1" fill="#ffd84a" stroke-width="0.7"/>
</g>
